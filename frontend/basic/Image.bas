REM The sheet Image: the MTF of the lens on the sheets, as lens-image
REM computes it ("lens-image DIR mtf --tsv"), drawn as a chart of the
REM tangential and sagittal MTF of each wavelength and the polychromatic
REM one, with the aberration-free limit. The button MTF exports IN_FM to
REM the folder's sub-folder "image" (the input files of the engine stay as
REM they are) and runs lens-image there; its table fills the sheet from
REM row TABLE_ROW + 1, the chart's series come from the hidden sheet
REM ImageData. Every outcome goes to Status, as with Run.
Option Explicit

Private Const IMAGE_SHEET = "Image"
Private Const DATA_SHEET = "ImageData"
Private Const IMAGE_FOLDER = "image"
Private Const TABLE_ROW = 24
Private Const COLUMNS = 5

Sub RunImage()
	Dim folder As String, text As String, problem As String, tool As String, work As String, sheet As Object
	Dim lines, count As Long
	On Error GoTo Failed
	SetStatus "running lens-image"
	folder = WorkbookFolder()
	If folder = "" Then
		SetStatus "error: save the workbook first: its folder is where lens-image works"
		Exit Sub
	End If
	ThisComponent.calculateAll()
	problem = SheetAsText("IN_FM", text)
	If problem <> "" Then
		SetStatus "error: " & problem
		Exit Sub
	End If
	tool = Layout.ToolBeside(EngineExecutable(folder), "lens-image")
	If tool = "" Then
		SetStatus "error: lens-image not found beside the engine or on the PATH"
		Exit Sub
	End If
	work = folder & "/" & IMAGE_FOLDER
	PrepareOutput work, "mtf"
	WriteShiftJis work & "/IN_FM.txt", text
	RunWithOutput tool, work, "mtf --tsv", "mtf"
	If Not FileExists(work & "/mtf.tsv") Then
		SetStatus "error: lens-image wrote no MTF: " & FirstLine(work & "/mtf.err")
		Exit Sub
	End If
	lines = ReadShiftJisLines(work & "/mtf.tsv")
	If UBound(lines) < 1 Then
		SetStatus "error: lens-image wrote no MTF rows: " & FirstLine(work & "/mtf.err")
		Exit Sub
	End If
	count = ShowTable(lines)
	DrawMtf count
	SetStatus "done"
	Exit Sub
Failed:
	SetStatus BasicError(Error$, Err, Erl)
End Sub

' The folder WORK, made if missing, without the files of an earlier
' "TOOL WORK ..." whose output is NAME.tsv (see RunWithOutput).
Sub PrepareOutput(work As String, name As String)
	Dim fileAccess As Object, suffix
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	If Not fileAccess.exists(work) Then fileAccess.createFolder(work)
	For Each suffix In Array(".tsv", ".part", ".err")
		If fileAccess.exists(work & "/" & name & suffix) Then fileAccess.kill(work & "/" & name & suffix)
	Next suffix
End Sub

' Runs "TOOL WORK ARGUMENTS" with its output in WORK/NAME.tsv (put in place
' only when the tool succeeds) and its messages in WORK/NAME.err, through a
' small script, since a macro cannot redirect a program's output itself.
' ARGUMENTS and NAME are the macros' own words, never a cell's text.
Sub RunWithOutput(tool As String, work As String, arguments As String, name As String)
	Dim script As String
	If OnWindows() Then
		script = work & "/" & name & ".cmd"
		WriteShiftJis script, "@""%~1"" ""%~2"" " & arguments & " > ""%~2\" & name & ".part"" 2> ""%~2\" & name _
			& ".err"" && move /y ""%~2\" & name & ".part"" ""%~2\" & name & ".tsv"" > nul" & Chr(13) & Chr(10)
		Shell Environ("ComSpec"), 0, "/c """ & QuotedArgument(ConvertFromURL(script)) & " " & QuotedArgument(ConvertFromURL(tool)) _
			& " " & QuotedArgument(ConvertFromURL(work)) & """", True
	Else
		script = work & "/" & name & ".sh"
		WriteShiftJis script, """$1"" ""$2"" " & arguments & " > ""$2/" & name & ".part"" 2> ""$2/" & name & ".err"" && mv ""$2/" _
			& name & ".part"" ""$2/" & name & ".tsv""" & Chr(10)
		Shell "/bin/sh", 0, QuotedArgument(ConvertFromURL(script)) & " " & QuotedArgument(ConvertFromURL(tool)) & " " _
			& QuotedArgument(ConvertFromURL(work)), True
	End If
End Sub

Function FirstLine(url As String) As String
	Dim lines
	If Not FileExists(url) Then
		FirstLine = "no message"
		Exit Function
	End If
	lines = ReadShiftJisLines(url)
	' (the last line may keep its line end)
	If UBound(lines) < 0 Then FirstLine = "no message" Else FirstLine = Replace(Replace(lines(0), Chr(13), ""), Chr(10), "")
End Function

' The TSV's rows on the sheet Image from TABLE_ROW on, numbers as numbers;
' returns the number of rows below the header.
Function ShowTable(lines) As Long
	Dim sheet As Object, data(), row(), fields, r As Long, c As Long
	sheet = ThisComponent.Sheets.getByName(IMAGE_SHEET)
	sheet.getCellRangeByPosition(0, TABLE_ROW, COLUMNS - 1, TABLE_ROW + 10000).clearContents(1 + 2 + 4 + 16)
	ReDim data(UBound(lines))
	For r = 0 To UBound(lines)
		' (the last line may keep its line end)
		fields = Split(Replace(Replace(lines(r), Chr(13), ""), Chr(10), ""), Chr(9))
		ReDim row(COLUMNS - 1)
		For c = 0 To COLUMNS - 1
			row(c) = ""
			If c <= UBound(fields) Then
				If r > 0 And LooksLikeNumber(fields(c)) Then row(c) = Val(fields(c)) Else row(c) = fields(c)
			End If
		Next c
		data(r) = row
	Next r
	sheet.getCellRangeByPosition(0, TABLE_ROW, COLUMNS - 1, TABLE_ROW + UBound(lines)).setDataArray(data)
	ShowTable = UBound(lines)
End Function

' One chart: per wavelength (and "poly") the tangential MTF as a line, the
' sagittal as points, and the aberration-free limit of the last group.
Sub DrawMtf(count As Long)
	Dim table, data As Object, chart As Object, r As Long, first As Long, group As Long, column As Long, n As Long
	Dim label As String, points(), j As Long, colour As Long
	table = ThisComponent.Sheets.getByName(IMAGE_SHEET).getCellRangeByPosition(0, TABLE_ROW + 1, COLUMNS - 1, _
		TABLE_ROW + count).getDataArray()
	data = ThisComponent.Sheets.getByName(DATA_SHEET)
	data.clearContents(1 + 2 + 4 + 16)
	chart = Charts.NewXYChart("MTF", 500, 1500, 20000, 9500, "MTF (lens-image): tangential (lines), sagittal (points)", _
		IMAGE_SHEET)
	first = 0
	Do While first <= UBound(table)
		label = CStr(table(first)(0))
		n = 0
		Do While first + n <= UBound(table)
			If CStr(table(first + n)(0)) <> label Then Exit Do
			n = n + 1
		Loop
		ReDim points(n - 1)
		For j = 0 To n - 1
			points(j) = Array(table(first + j)(1), table(first + j)(2), table(first + j)(1), table(first + j)(3), _
				table(first + j)(1), table(first + j)(4))
		Next j
		data.getCellRangeByPosition(column, 1, column + 5, n).setDataArray(points)
		If IsNumeric(label) Then label = Format(Val(label), "0.0") & " nm"
		If label = "poly" Then colour = RGB(0, 0, 0) Else colour = Charts.SpotColour(group)
		Charts.AddSeries chart, column, column + 1, n, label & " T", True, colour, DATA_SHEET
		Charts.AddSeries chart, column + 2, column + 3, n, label & " S", False, colour, DATA_SHEET
		first = first + n
		If first > UBound(table) Then
			Charts.AddSeries chart, column + 4, column + 5, n, "limit (" & label & ")", True, RGB(128, 128, 128), DATA_SHEET
		End If
		column = column + 6
		group = group + 1
	Loop
	Charts.SetAxisTitles chart, "frequency (cycles/mm)", "MTF"
	Charts.SetAxis chart, chart.Diagram.YAxis, 0, 1, 0.2
End Sub
