REM The sheet Layout: the lens and its rays after every Run, as lens-plot
REM draws them, and below them the spot diagrams of every field. The lens of
REM the run (for an optimisation, the lens it left, "OUT_FM.txt") is traced
REM as job 1 by lens-run in the folder's sub-folder "layout", where lens-plot
REM draws "layout.svg" and "spots.svg"; the pictures replace the ones before.
REM lens-run and lens-plot are looked for beside the engine, then on the
REM PATH. A picture that cannot be made leaves the sheet saying why; the run
REM itself is done all the same.
Option Explicit

Private Const LAYOUT_SHEET = "Layout"
Private Const PICTURE_NAME = "LayoutPicture"
Private Const SPOTS_NAME = "SpotsPicture"
Private Const LAYOUT_FOLDER = "layout"
' Place and width of the picture on the sheet, in 1/100 mm.
Private Const PICTURE_TOP = 1600
Private Const PICTURE_LEFT = 500
Private Const PICTURE_WIDTH = 26000

' Draws the lens of the last run; ENGINE is the engine's URL (its folder
' holds the other tools).
Sub UpdateLayout(folder As String, engine As String)
	Dim sheet As Object, job As Integer, source As String, what As String, work As String
	Dim lensRun As String, lensPlot As String, problem As String
	If Not ThisComponent.Sheets.hasByName(LAYOUT_SHEET) Then Exit Sub
	sheet = ThisComponent.Sheets.getByName(LAYOUT_SHEET)
	RemovePicture sheet
	job = Charts.ReportJob(Charts.UsedData(ThisComponent.Sheets.getByName("Report")))
	source = LensOfRun(folder, job)
	what = "the lens of IN_FM (job " & job & ")"
	If source <> folder & "/IN_FM.txt" Then
		what = "the lens job " & job & " left (OUT_FM.txt; Accept takes it into the sheet Lens)"
	End If
	sheet.getCellByPosition(0, 0).String = "Layout: " & what
	lensRun = ToolBeside(engine, "lens-run")
	lensPlot = ToolBeside(engine, "lens-plot")
	If lensRun = "" Or lensPlot = "" Then
		ShowProblem sheet, "no picture: lens-run and lens-plot were not found beside the engine or on the PATH"
		Exit Sub
	End If
	work = folder & "/" & LAYOUT_FOLDER
	problem = PrepareFolder(work, source)
	If problem <> "" Then
		ShowProblem sheet, "no picture: " & problem
		Exit Sub
	End If
	Shell ConvertFromURL(lensRun), 0, QuotedArgument(ConvertFromURL(work)), True
	If Not FileExists(work & "/OUT_M.xls") Then
		ShowProblem sheet, "no picture: lens-run wrote no report of job 1 in " & ConvertFromURL(work)
		Exit Sub
	End If
	Shell ConvertFromURL(lensPlot), 0, QuotedArgument(ConvertFromURL(work)), True
	If Not FileExists(work & "/layout.svg") Then
		ShowProblem sheet, "no picture: lens-plot drew no layout.svg in " & ConvertFromURL(work)
		Exit Sub
	End If
	InsertPicture sheet, PICTURE_NAME, work & "/layout.svg", what, PICTURE_TOP
	If FileExists(work & "/spots.svg") Then
		InsertPicture sheet, SPOTS_NAME, work & "/spots.svg", "spots of every field: " & what, _
			PICTURE_TOP + sheet.DrawPage.getByIndex(sheet.DrawPage.Count - 1).Size.Height + 500
	End If
	ShowProblem sheet, "drawn by lens-plot from " & ConvertFromURL(source) & ", traced as job 1 by lens-run"
End Sub

' The prescription of the last run, JOB: after an optimisation the lens it
' left ("OUT_FM.txt"), else the folder's "IN_FM.txt".
Function LensOfRun(folder As String, job As Integer) As String
	LensOfRun = folder & "/IN_FM.txt"
	If (job = 2 Or job = 3 Or job = 5 Or job = 6) And FileExists(folder & "/OUT_FM.txt") Then
		LensOfRun = folder & "/OUT_FM.txt"
	End If
End Function

Sub ShowProblem(sheet As Object, text As String)
	sheet.getCellByPosition(0, 1).String = text
End Sub

' The folder WORK with SOURCE as its IN_FM.txt, the job in A1 set to 1, and
' nothing of an earlier picture; "" or the problem.
Function PrepareFolder(work As String, source As String) As String
	Dim fileAccess As Object, lines, fields, text As String, name
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	If Not fileAccess.exists(work) Then fileAccess.createFolder(work)
	For Each name In Array("OUT_M.xls", "layout.svg", "spots.svg", "IN_FM2.txt")
		If fileAccess.exists(work & "/" & name) Then fileAccess.kill(work & "/" & name)
	Next name
	lines = ReadShiftJisLines(source)
	If UBound(lines) < 0 Then
		PrepareFolder = ConvertFromURL(source) & " is empty"
		Exit Function
	End If
	fields = Split(lines(0), Chr(9))
	fields(0) = "1"
	lines(0) = Join(fields, Chr(9))
	text = Join(lines, Chr(13) & Chr(10)) & Chr(13) & Chr(10)
	WriteShiftJis work & "/IN_FM.txt", text
End Function

' The tool NAME beside the engine (NAME.exe on Windows), else on the PATH;
' "" when there is none.
Function ToolBeside(engine As String, ByVal name As String) As String
	Dim folder As String, i As Long, dirs, separator As String, candidate As String
	If OnWindows() Then name = name & ".exe"
	For i = Len(engine) To 1 Step -1
		If Mid(engine, i, 1) = "/" Then
			folder = Left(engine, i - 1)
			Exit For
		End If
	Next i
	If folder <> "" And FileExists(folder & "/" & name) Then
		ToolBeside = folder & "/" & name
		Exit Function
	End If
	If OnWindows() Then separator = ";" Else separator = ":"
	dirs = Split(Environ("PATH"), separator)
	For i = LBound(dirs) To UBound(dirs)
		If dirs(i) <> "" Then
			candidate = ConvertToURL(dirs(i))
			If Right(candidate, 1) <> "/" Then candidate = candidate & "/"
			If FileExists(candidate & name) Then
				ToolBeside = candidate & name
				Exit Function
			End If
		End If
	Next i
End Function

Sub RemovePicture(sheet As Object)
	Dim page As Object, i As Long
	page = sheet.DrawPage
	For i = page.Count - 1 To 0 Step -1
		If page.getByIndex(i).Name = PICTURE_NAME Or page.getByIndex(i).Name = SPOTS_NAME Then page.remove(page.getByIndex(i))
	Next i
End Sub

' The picture file URL on the sheet as the shape NAME at TOP, its width
' PICTURE_WIDTH, its height as the picture's proportions give it. The
' picture is embedded: the workbook keeps it when the folder's files change.
Sub InsertPicture(sheet As Object, name As String, url As String, title As String, top As Long)
	Dim provider As Object, graphic As Object, shape As Object, args(0) As New com.sun.star.beans.PropertyValue
	Dim size As New com.sun.star.awt.Size, position As New com.sun.star.awt.Point, natural
	provider = createUnoService("com.sun.star.graphic.GraphicProvider")
	args(0).Name = "URL" : args(0).Value = url
	graphic = provider.queryGraphic(args())
	shape = ThisComponent.createInstance("com.sun.star.drawing.GraphicObjectShape")
	sheet.DrawPage.add(shape)
	shape.Graphic = graphic
	shape.Name = name
	shape.Title = title
	natural = graphic.Size100thMM
	size.Width = PICTURE_WIDTH
	If natural.Width > 0 Then size.Height = PICTURE_WIDTH * natural.Height / natural.Width Else size.Height = PICTURE_WIDTH / 2
	position.X = PICTURE_LEFT : position.Y = top
	shape.Position = position
	shape.Size = size
End Sub
