REM The workbook's side of the flag-file handshake with lens-engine.
REM RunJob exports the sheets IN_FM and IN_FM2 as the engine reads them,
REM makes sure an engine answers in the workbook's folder, runs the job and
REM imports the report into the sheet Report. LoadInputs reads input files
REM into the sheets; AcceptResult takes an optimised lens ("OUT_FM.txt")
REM into the sheet Lens; StopEngine stops the engine. Every outcome is written
REM to the cell named Status: nothing here opens a dialog, so the macros
REM run the same with and without a window.
Option Explicit

Private Const FLAG_FILE = "flag.txt"
Private Const REPORT_FILE = "OUT_M.xls"
Private Const REPORT_FILTER = "9,34,60,1,,1033,false,false"
' Cells of IN_FM that hold the workbook's own controls (the buttons, Status,
' EnginePath, TimeoutSeconds): rows 10 to 12 from column D on. The engine
' never reads them, so RunJob exports them empty and LoadInputs skips them.
Private Const PANEL_SHEET = "IN_FM"
Private Const PANEL_FIRST_ROW = 9
Private Const PANEL_LAST_ROW = 11
Private Const PANEL_FIRST_COLUMN = 3
' How often the flag is read while waiting, in milliseconds.
Private Const POLL_MS = 50

' The folder of the engine this workbook started and has not stopped, "" if
' none. Global: module variables declared Private start empty at every
' call from outside (a button, a close event, a script URL).
Global startedFolder As String
' Listens for the workbook's closing, to stop that engine.
Global closeListener As Object

' ---- the commands ----------------------------------------------------------

Sub RunJob()
	Dim folder As String, files(1) As String, texts(1) As String, sheetNames(1) As String
	Dim engine As String, timeout As Double, problem As String, i As Integer
	On Error GoTo Failed
	SetStatus "running"
	folder = WorkbookFolder()
	If folder = "" Then
		SetStatus "error: save the workbook first: its folder is the engine's folder"
		Exit Sub
	End If
	timeout = TimeoutValue()
	' A workbook opens with the results its formulas had when it was saved,
	' rounded to 15 digits: the exact values come from a recalculation.
	ThisComponent.calculateAll()
	sheetNames(0) = "IN_FM" : files(0) = "IN_FM.txt"
	sheetNames(1) = "IN_FM2" : files(1) = "IN_FM2.txt"
	' Every input cell is checked before a file is touched.
	For i = 0 To 1
		problem = SheetAsText(sheetNames(i), texts(i))
		If problem <> "" Then
			SetStatus "error: " & problem
			Exit Sub
		End If
	Next i
	problem = EnsureEngine(folder, timeout)
	If problem <> "" Then
		SetStatus "error: " & problem
		Exit Sub
	End If
	For i = 0 To 1
		WriteShiftJis folder & "/" & files(i), texts(i)
	Next i
	RemoveFile folder & "/" & REPORT_FILE
	WriteFlag folder, "1"
	If Not WaitForFlag(folder, "2", timeout, True) Then
		SetStatus "error: no answer from the engine within " & TimeoutText(timeout) & " s"
		Exit Sub
	End If
	If Not FileExists(folder & "/" & REPORT_FILE) Then
		WriteFlag folder, "3"
		SetStatus "error: the engine wrote no report " & REPORT_FILE & " (is the job number in A1 of IN_FM 1 to 6?)"
		Exit Sub
	End If
	ImportReport folder & "/" & REPORT_FILE
	WriteFlag folder, "3"
	Charts.UpdateCharts
	Layout.UpdateLayout folder, EngineExecutable(folder)
	' The field curves come from lens-info: its failure is an error of the
	' Run, after the report and the charts it could show.
	problem = Charts.UpdateFieldCharts(folder, EngineExecutable(folder))
	If problem <> "" Then
		SetStatus "error: " & problem
		Exit Sub
	End If
	SetStatus "done"
	Exit Sub
Failed:
	SetStatus BasicError(Error$, Err, Erl)
End Sub

Sub LoadInputs()
	Dim folder As String, count As Long, fieldCount As Long
	On Error GoTo Failed
	folder = WorkbookFolder()
	If folder = "" Then
		SetStatus "error: save the workbook first: the input files are read from its folder"
		Exit Sub
	End If
	If Not FileExists(folder & "/IN_FM.txt") Then
		SetStatus "error: no IN_FM.txt in " & ConvertFromURL(folder)
		Exit Sub
	End If
	LoadSheet "IN_FM", folder & "/IN_FM.txt"
	If FileExists(folder & "/IN_FM2.txt") Then
		LoadSheet "IN_FM2", folder & "/IN_FM2.txt"
	Else
		ClearInputArea ThisComponent.Sheets.getByName("IN_FM2")
	End If
	count = LensSheet.FillLensFromInputs()
	fieldCount = LensSheet.FillFieldsFromInputs()
	If fieldCount > 0 Then
		SetStatus "loaded; the sheet Lens shows its " & count & " surfaces and Fields its " & fieldCount _
			& " fields after the central ray; both feed IN_FM"
	Else
		SetStatus "loaded; the sheet Lens shows its " & count & " surfaces and feeds IN_FM"
	End If
	Exit Sub
Failed:
	SetStatus BasicError(Error$, Err, Erl)
End Sub

' Takes the curvatures and spacings that the last optimisation changed
' ("OUT_FM.txt", written with its report) into the sheet Lens, exactly, so
' that the next Run starts from the optimised lens.
Sub AcceptResult()
	Dim folder As String, job As Integer, problem As String
	On Error GoTo Failed
	folder = WorkbookFolder()
	If folder = "" Then
		SetStatus "error: save the workbook first: OUT_FM.txt is read from its folder"
		Exit Sub
	End If
	job = Charts.ReportJob(Charts.UsedData(ThisComponent.Sheets.getByName("Report")))
	If job <> 2 And job <> 3 And job <> 5 And job <> 6 Then
		If job = 0 Then
			SetStatus "error: nothing to accept: no report yet; run an optimisation (job 2, 3, 5 or 6) first"
		Else
			SetStatus "error: nothing to accept: the last report is of job " & job & ", not of an optimisation (2, 3, 5, 6)"
		End If
		Exit Sub
	End If
	If Not FileExists(folder & "/OUT_FM.txt") Then
		SetStatus "error: nothing to accept: the engine wrote no OUT_FM.txt in " & ConvertFromURL(folder)
		Exit Sub
	End If
	problem = LensSheet.TakeOptimisedValues(folder)
	If problem <> "" Then
		SetStatus "error: " & problem
		Exit Sub
	End If
	SetStatus "accepted"
	Exit Sub
Failed:
	SetStatus BasicError(Error$, Err, Erl)
End Sub

' The Status of an unexpected Basic error.
Function BasicError(message As String, number As Long, line As Long) As String
	BasicError = "error: " & message & " (Basic error " & number & " in line " & line & ")"
End Function

Sub StopEngine()
	Dim folder As String
	On Error GoTo Failed
	folder = WorkbookFolder()
	If folder = "" Then
		SetStatus "stopped"
		Exit Sub
	End If
	WriteFlag folder, "Z"
	startedFolder = ""
	SetStatus "stopped"
	Exit Sub
Failed:
	SetStatus BasicError(Error$, Err, Erl)
End Sub

' The engine this workbook started does not outlive it: called when the
' workbook closes (its close listener, and its "close" events).
Sub StopEngineOnClose()
	On Error Resume Next
	If startedFolder <> "" Then WriteFlag startedFolder, "Z"
	startedFolder = ""
End Sub

Sub ListenForClose()
	closeListener = CreateUnoListener("WorkbookClosing_", "com.sun.star.util.XCloseListener")
	ThisComponent.addCloseListener(closeListener)
End Sub

Sub WorkbookClosing_queryClosing(event, ownership)
	StopEngineOnClose
End Sub

Sub WorkbookClosing_notifyClosing(event)
End Sub

Sub WorkbookClosing_disposing(event)
End Sub

' ---- the engine ----------------------------------------------------------

' "" when an engine answers in FOLDER (one already there, or one started
' now); otherwise what went wrong.
Function EnsureEngine(folder As String, timeout As Double) As String
	Dim flag As String, engine As String
	flag = ReadFlag(folder)
	' A "1" is a job that an engine is still running (or one that has gone):
	' a second engine in the folder would share the flag with it.
	If flag = "1" Then
		EnsureEngine = "flag.txt holds 1: an engine is still running a job in " & ConvertFromURL(folder) _
			& " (wait, or press Stop; delete flag.txt if no engine runs)"
		Exit Function
	End If
	' An engine answers "3" with "0"; a flag left by an engine that has gone
	' stays as it is.
	If flag = "0" Or flag = "2" Or flag = "3" Then
		WriteFlag folder, "3"
		If WaitForFlag(folder, "0", Min(timeout, 3), False) Then Exit Function
	End If
	engine = EngineExecutable(folder)
	If engine = "" Then
		EnsureEngine = "engine not found: " & EngineDescription(folder)
		Exit Function
	End If
	' Neither "0" nor a command: the engine's "0" at start is then the sign
	' that it runs.
	WriteFlag folder, "-"
	Shell ConvertFromURL(engine), 0, QuotedArgument(ConvertFromURL(folder)), False
	startedFolder = folder
	ListenForClose
	If Not WaitForFlag(folder, "0", timeout, False) Then
		EnsureEngine = "the engine " & ConvertFromURL(engine) & " did not answer within " & TimeoutText(timeout) & " s"
		Exit Function
	End If
End Function

' The engine's URL: EnginePath (relative to the workbook's folder), else
' lens-engine (lens-engine.exe on Windows) beside the workbook, else on the
' PATH; "" when there is none.
Function EngineExecutable(folder As String) As String
	Dim given As String, name As String, dirs, i As Integer, separator As String, candidate As String
	given = Trim(NamedCell("EnginePath").String)
	If given <> "" Then
		If IsAbsolutePath(given) Then
			candidate = ConvertToURL(given)
		Else
			candidate = folder & "/" & ConvertToURL(given)
			If InStr(given, "/") = 0 And InStr(given, "\") = 0 Then candidate = folder & "/" & given
		End If
		If FileExists(candidate) Then EngineExecutable = candidate
		Exit Function
	End If
	name = "lens-engine"
	separator = ":"
	If OnWindows() Then
		name = "lens-engine.exe"
		separator = ";"
	End If
	If FileExists(folder & "/" & name) Then
		EngineExecutable = folder & "/" & name
		Exit Function
	End If
	dirs = Split(Environ("PATH"), separator)
	For i = LBound(dirs) To UBound(dirs)
		If dirs(i) <> "" Then
			candidate = ConvertToURL(dirs(i))
			If Right(candidate, 1) <> "/" Then candidate = candidate & "/"
			candidate = candidate & name
			If FileExists(candidate) Then
				EngineExecutable = candidate
				Exit Function
			End If
		End If
	Next i
End Function

Function EngineDescription(folder As String) As String
	Dim given As String
	given = Trim(NamedCell("EnginePath").String)
	If given <> "" Then
		EngineDescription = "EnginePath " & given
	ElseIf OnWindows() Then
		EngineDescription = "no lens-engine.exe beside the workbook or on the PATH"
	Else
		EngineDescription = "no lens-engine beside the workbook or on the PATH"
	End If
End Function

Function IsAbsolutePath(path As String) As Boolean
	IsAbsolutePath = Left(path, 1) = "/" Or Left(path, 1) = "\" Or Mid(path, 2, 1) = ":"
End Function

Function OnWindows() As Boolean
	OnWindows = GetGUIType() = 1
End Function

' Shell splits its parameter at blanks outside double quotes.
Function QuotedArgument(text As String) As String
	QuotedArgument = """" & text & """"
End Function

' ---- the flag file ---------------------------------------------------------

' The first character of flag.txt, "" when it is missing or empty. The file
' is opened anew each time: the engine may replace it by another file.
Function ReadFlag(folder As String) As String
	Dim fileAccess As Object, stream As Object, bytes() As Byte, url As String
	On Error GoTo Unreadable
	url = folder & "/" & FLAG_FILE
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	If Not fileAccess.exists(url) Then Exit Function
	stream = fileAccess.openFileRead(url)
	If stream.readBytes(bytes, 1) = 1 Then ReadFlag = Chr(bytes(0) And 255)
	stream.closeInput()
	Exit Function
Unreadable:
	ReadFlag = ""
End Function

' Writes the single character COMMAND as the whole flag file.
Sub WriteFlag(folder As String, command As String)
	Dim fileAccess As Object, stream As Object, bytes(0) As Byte
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	stream = fileAccess.openFileReadWrite(folder & "/" & FLAG_FILE)
	stream.truncate()
	bytes(0) = Asc(command)
	stream.writeBytes(bytes)
	stream.closeOutput()
End Sub

' Waits until the flag reads WANTED or SECONDS have passed; the window
' stays responsive. With SHOWTIME, Status counts the seconds.
Function WaitForFlag(folder As String, wanted As String, seconds As Double, showTime As Boolean) As Boolean
	Dim started As Double, elapsed As Double, shown As Long
	started = Timer()
	shown = -1
	Do
		If ReadFlag(folder) = wanted Then
			WaitForFlag = True
			Exit Function
		End If
		elapsed = Timer() - started
		If elapsed < 0 Then elapsed = elapsed + 86400
		If elapsed >= seconds Then Exit Function
		If showTime And Int(elapsed) <> shown Then
			shown = Int(elapsed)
			SetStatus "running (" & shown & " s)"
		End If
		Wait POLL_MS
	Loop
End Function

' ---- exporting the input sheets --------------------------------------------

' The sheet as tab-separated lines with CR LF ends, in TEXT; returns "" or
' the reason the sheet cannot be exported (naming the cell).
Function SheetAsText(sheetName As String, text As String) As String
	Dim sheet As Object, cursor As Object, range As Object, data, row, errors As Object
	Dim lastColumn As Long, lastRow As Long, r As Long, c As Long, field As String, line As String
	Dim lines() As String, where As String
	sheet = ThisComponent.Sheets.getByName(sheetName)
	cursor = sheet.createCursor()
	cursor.gotoEndOfUsedArea(False)
	lastColumn = cursor.RangeAddress.EndColumn
	lastRow = cursor.RangeAddress.EndRow
	range = sheet.getCellRangeByPosition(0, 0, lastColumn, lastRow)
	errors = range.queryFormulaCells(com.sun.star.sheet.FormulaResult.ERROR)
	If errors.getCount() > 0 Then
		SheetAsText = "cell " & FirstCellName(errors) & " holds an error value: fix it before running"
		Exit Function
	End If
	data = range.getDataArray()
	ReDim lines(lastRow)
	For r = 0 To lastRow
		row = data(r)
		line = ""
		For c = 0 To lastColumn
			field = ""
			If Not InPanel(sheetName, c, r) Then
				If VarType(row(c)) = V_STRING Then
					field = row(c)
					If LCase(Left(LTrim(field), 6)) = "error:" Then
						where = ""
						If sheetName = PANEL_SHEET Then where = LensSheet.LensCellFor(c, r)
						If where <> "" Then
							SheetAsText = where & ": " & Trim(Mid(LTrim(field), 7))
						Else
							SheetAsText = "cell " & CellName(sheetName, c, r) & " holds " & field
						End If
						Exit Function
					End If
					If InStr(field, Chr(9)) > 0 Or InStr(field, Chr(10)) > 0 Or InStr(field, Chr(13)) > 0 Then
						SheetAsText = "cell " & CellName(sheetName, c, r) & " holds a tab or a line break"
						Exit Function
					End If
				Else
					field = NumberText(row(c))
				End If
			End If
			If c > 0 Then line = line & Chr(9)
			line = line & field
		Next c
		lines(r) = line
	Next r
	text = Join(lines, Chr(13) & Chr(10)) & Chr(13) & Chr(10)
End Function

Function InPanel(sheetName As String, c As Long, r As Long) As Boolean
	InPanel = sheetName = PANEL_SHEET And r >= PANEL_FIRST_ROW And r <= PANEL_LAST_ROW And c >= PANEL_FIRST_COLUMN
End Function

Function CellName(sheetName As String, c As Long, r As Long) As String
	Dim absolute As String
	absolute = ThisComponent.Sheets.getByName(sheetName).getCellByPosition(c, r).AbsoluteName
	CellName = sheetName & "." & Replace(Mid(absolute, InStr(absolute, ".") + 1), "$", "")
End Function

' The first cell of the ranges; for an IN_FM cell that the sheet Lens
' feeds, the Lens cell and its surface instead.
Function FirstCellName(ranges As Object) As String
	Dim address, sheetName As String, lensCell As String
	address = ranges.getRangeAddresses()(0)
	sheetName = ThisComponent.Sheets.getByIndex(address.Sheet).Name
	If sheetName = PANEL_SHEET Then lensCell = LensSheet.LensCellFor(address.StartColumn, address.StartRow)
	If lensCell <> "" Then
		FirstCellName = lensCell
	Else
		FirstCellName = CellName(sheetName, address.StartColumn, address.StartRow)
	End If
End Function

' Writes TEXT as Shift_JIS to the file URL, replacing the file.
Sub WriteShiftJis(url As String, text As String)
	Dim fileAccess As Object, stream As Object, writer As Object, temporary As String
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	temporary = url & ".part"
	If fileAccess.exists(temporary) Then fileAccess.kill(temporary)
	stream = fileAccess.openFileWrite(temporary)
	writer = createUnoService("com.sun.star.io.TextOutputStream")
	writer.setOutputStream(stream)
	writer.setEncoding("Shift_JIS")
	writer.writeString(text)
	writer.closeOutput()
	If fileAccess.exists(url) Then fileAccess.kill(url)
	fileAccess.move(temporary, url)
End Sub

Sub RemoveFile(url As String)
	Dim fileAccess As Object
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	If fileAccess.exists(url) Then fileAccess.kill(url)
End Sub

Function Min(a As Double, b As Double) As Double
	If a < b Then Min = a Else Min = b
End Function

' ---- loading input files ---------------------------------------------------

' Clears the input area of the sheet and fills it with the fields of the
' tab-separated Shift_JIS file URL, each at its column and row.
Sub LoadSheet(sheetName As String, url As String)
	Dim sheet As Object, lines, fields, data(), row(), r As Long, c As Long, width As Long
	Dim panel, panelRange As Object
	sheet = ThisComponent.Sheets.getByName(sheetName)
	lines = ReadShiftJisLines(url)
	width = 1
	For r = 0 To UBound(lines)
		fields = Split(lines(r), Chr(9))
		If UBound(fields) + 1 > width Then width = UBound(fields) + 1
	Next r
	ClearInputArea sheet
	If UBound(lines) < 0 Then Exit Sub
	If sheetName = PANEL_SHEET Then
		panelRange = sheet.getCellRangeByPosition(PANEL_FIRST_COLUMN, PANEL_FIRST_ROW, PANEL_FIRST_COLUMN + 29, PANEL_LAST_ROW)
		panel = panelRange.getDataArray()
	End If
	ReDim data(UBound(lines))
	For r = 0 To UBound(lines)
		fields = Split(lines(r), Chr(9))
		ReDim row(width - 1)
		For c = 0 To width - 1
			If InPanel(sheetName, c, r) And c <= PANEL_FIRST_COLUMN + 29 Then
				row(c) = panel(r - PANEL_FIRST_ROW)(c - PANEL_FIRST_COLUMN)
			ElseIf c <= UBound(fields) Then
				row(c) = FieldValue(fields(c))
			Else
				row(c) = ""
			End If
		Next c
		data(r) = row
	Next r
	sheet.getCellRangeByPosition(0, 0, width - 1, UBound(lines)).setDataArray(data)
	If sheetName = PANEL_SHEET Then panelRange.setDataArray(panel)
End Sub

' The lines of a Shift_JIS text file without their CR LF ends; an empty
' last line (after the final line end) is not a line.
Function ReadShiftJisLines(url As String)
	Dim fileAccess As Object, stream As Object, reader As Object, lines() As String, count As Long
	fileAccess = createUnoService("com.sun.star.ucb.SimpleFileAccess")
	stream = fileAccess.openFileRead(url)
	reader = createUnoService("com.sun.star.io.TextInputStream")
	reader.setInputStream(stream)
	reader.setEncoding("Shift_JIS")
	count = 0
	ReDim lines(64)
	Do While Not reader.isEOF()
		' (a one-line If around ReDim Preserve misbehaves in Basic)
		If count > UBound(lines) Then
			ReDim Preserve lines(2 * count)
		End If
		lines(count) = reader.readLine()
		count = count + 1
	Loop
	reader.closeInput()
	If count = 0 Then
		ReadShiftJisLines = Array()
	Else
		ReDim Preserve lines(count - 1)
		ReadShiftJisLines = lines
	End If
End Function

' A number where exporting the number writes text that the engine reads
' as the field, as a whole number (atoi) and as a real (atof); the field
' as text otherwise.
Function FieldValue(field As String)
	Dim value As Double, exported As String
	If IsExactNumber(field) Then
		FieldValue = Val(field)
	Else
		FieldValue = field
	End If
End Function

' Empties the cells of the sheet's used area (values, texts, formulas; the
' formatting stays), except the panel of the controls.
Sub ClearInputArea(sheet As Object)
	Dim cursor As Object, lastColumn As Long, lastRow As Long, panel, panelRange As Object
	cursor = sheet.createCursor()
	cursor.gotoEndOfUsedArea(False)
	lastColumn = cursor.RangeAddress.EndColumn
	lastRow = cursor.RangeAddress.EndRow
	If sheet.Name = PANEL_SHEET Then
		panelRange = sheet.getCellRangeByPosition(PANEL_FIRST_COLUMN, PANEL_FIRST_ROW, PANEL_FIRST_COLUMN + 29, PANEL_LAST_ROW)
		panel = panelRange.getDataArray()
	End If
	' VALUE, DATETIME, STRING, FORMULA
	sheet.getCellRangeByPosition(0, 0, lastColumn, lastRow).clearContents(1 + 2 + 4 + 16)
	If sheet.Name = PANEL_SHEET Then panelRange.setDataArray(panel)
End Sub

' ---- the report --------------------------------------------------------------

' Opens the report as Shift_JIS text (tab-separated, "." as the decimal
' point) and copies its cells into the sheet Report.
Sub ImportReport(url As String)
	Dim args(2) As New com.sun.star.beans.PropertyValue, source As Object, sheet As Object
	Dim cursor As Object, data, target As Object
	args(0).Name = "FilterName" : args(0).Value = "Text - txt - csv (StarCalc)"
	args(1).Name = "FilterOptions" : args(1).Value = REPORT_FILTER
	args(2).Name = "Hidden" : args(2).Value = True
	source = StarDesktop.loadComponentFromURL(url, "_blank", 0, args())
	On Error GoTo Close
	sheet = source.Sheets.getByIndex(0)
	cursor = sheet.createCursor()
	cursor.gotoEndOfUsedArea(False)
	data = sheet.getCellRangeByPosition(0, 0, cursor.RangeAddress.EndColumn, cursor.RangeAddress.EndRow).getDataArray()
	target = ThisComponent.Sheets.getByName("Report")
	target.clearContents(1 + 2 + 4 + 16)
	target.getCellRangeByPosition(0, 0, cursor.RangeAddress.EndColumn, cursor.RangeAddress.EndRow).setDataArray(data)
Close:
	source.close(True)
End Sub

' ---- cells of the workbook -----------------------------------------------------

Function NamedCell(name As String) As Object
	NamedCell = ThisComponent.NamedRanges.getByName(name).getReferredCells().getCellByPosition(0, 0)
End Function

Sub SetStatus(text As String)
	NamedCell("Status").String = text
End Sub

Function TimeoutValue() As Double
	Dim cell As Object
	cell = NamedCell("TimeoutSeconds")
	If cell.Type = com.sun.star.table.CellContentType.EMPTY Then
		TimeoutValue = 600
	ElseIf cell.Value > 0 Then
		TimeoutValue = cell.Value
	Else
		TimeoutValue = 600
	End If
End Function

Function TimeoutText(seconds As Double) As String
	TimeoutText = NumberText(seconds)
End Function

' The URL of the workbook's folder, "" for a workbook never saved.
Function WorkbookFolder() As String
	Dim url As String, i As Long
	url = ThisComponent.getURL()
	For i = Len(url) To 1 Step -1
		If Mid(url, i, 1) = "/" Then
			WorkbookFolder = Left(url, i - 1)
			Exit Function
		End If
	Next i
End Function

' ---- glass catalogue -----------------------------------------------------------

' The sheet Glass: the source in its second row, the column header in
' GLASS_HEADER_ROW, then one glass per row: maker, name, formula, the range
' in micrometres, the coefficients (one text, separated by blanks), nd, vd.
Private Const GLASS_SHEET = "Glass"
Private Const GLASS_HEADER_ROW = 3

' How many near names an unknown glass gets.
Private Const NEAREST_GLASSES = 5
' The last search for near names: a lens row asks once per wavelength.
Global nearestWanted As String
Global nearestCount As Long
Global nearestText As String

' The refractive index of a catalogue glass at WAVELENGTH nm, or a text
' beginning with "error:". The name is matched without regard to case; a
' name that several makers use needs MAKER. An unknown name gets the
' nearest names of the sheet Glass, found as lens-import finds them.
Function GLASSINDEX(Optional name, Optional wavelength, Optional maker)
	Dim sheet As Object, cursor As Object, names, found() As Long, count As Long, r As Long
	Dim wanted As String, wantedMaker As String, makers As String, lastRow As Long
	On Error GoTo Failed
	If IsMissing(name) Or IsMissing(wavelength) Then
		GLASSINDEX = "error: GLASSINDEX needs a glass name and a wavelength in nm, as in GLASSINDEX(""N-BK7""; 587.5618)"
		Exit Function
	End If
	wanted = UCase(Trim(CStr(name)))
	If Not IsMissing(maker) Then
		If Not IsEmpty(maker) Then wantedMaker = UCase(Trim(CStr(maker)))
	End If
	If wanted = "" Then
		GLASSINDEX = "error: no glass name"
		Exit Function
	End If
	If VarType(wavelength) <> V_DOUBLE And VarType(wavelength) <> V_INTEGER And VarType(wavelength) <> V_LONG Then
		GLASSINDEX = "error: the wavelength of " & name & " is not a number: " & CStr(wavelength)
		Exit Function
	End If
	sheet = ThisComponent.Sheets.getByName(GLASS_SHEET)
	cursor = sheet.createCursor()
	cursor.gotoEndOfUsedArea(False)
	lastRow = cursor.RangeAddress.EndRow
	If lastRow <= GLASS_HEADER_ROW Then
		GLASSINDEX = "error: the sheet Glass holds no glass"
		Exit Function
	End If
	names = sheet.getCellRangeByPosition(0, GLASS_HEADER_ROW + 1, 1, lastRow).getDataArray()
	ReDim found(UBound(names))
	For r = 0 To UBound(names)
		If UCase(Trim(CStr(names(r)(1)))) = wanted Then
			If makers <> "" Then makers = makers & ", "
			makers = makers & names(r)(0)
			If wantedMaker = "" Or UCase(Trim(CStr(names(r)(0)))) = wantedMaker Then
				found(count) = r
				count = count + 1
			End If
		End If
	Next r
	If count = 0 And makers = "" Then
		GLASSINDEX = "error: unknown glass " & Trim(CStr(name)) & "; nearest: " & NearestGlasses(names, wanted)
	ElseIf count = 0 Then
		GLASSINDEX = "error: no glass " & name & " by " & maker & " (it is made by " & makers & ")"
	ElseIf count > 1 Then
		GLASSINDEX = "error: " & name & " is made by " & makers & ": give the maker"
	Else
		GLASSINDEX = GlassRowIndex(sheet, GLASS_HEADER_ROW + 1 + found(0), CDbl(wavelength))
	End If
	Exit Function
Failed:
	GLASSINDEX = "error: " & Error$
End Function

' The NEAREST_GLASSES names of NAMES (maker, name rows) that come closest to
' WANTED (upper case), as "N-SF5 (SCHOTT), N-SF56 (SCHOTT), ...": names
' that contain it first, the shortest first, then by edit distance; ties
' in the sheet's order.
Function NearestGlasses(names, wanted As String) As String
	Dim keys() As Long, order() As Long, r As Long, i As Long, j As Long, candidate As String, key As Long
	Dim text As String, kept As Long, swap As Long, wantedCodes() As Long
	If wanted = nearestWanted And UBound(names) + 1 = nearestCount And nearestText <> "" Then
		NearestGlasses = nearestText
		Exit Function
	End If
	wantedCodes = CharacterCodes(wanted)
	ReDim keys(UBound(names)) : ReDim order(UBound(names))
	For r = 0 To UBound(names)
		candidate = UCase(CStr(names(r)(1)))
		If InStr(candidate, wanted) > 0 Then
			key = Len(candidate) - Len(wanted)
		Else
			key = 100000 + EditDistance(wantedCodes, CharacterCodes(candidate))
		End If
		keys(r) = key
		order(r) = r
	Next r
	' A selection of the first few, stable: the earlier row wins a tie.
	kept = NEAREST_GLASSES
	If kept > UBound(names) + 1 Then kept = UBound(names) + 1
	For i = 0 To kept - 1
		For j = i + 1 To UBound(names)
			If keys(order(j)) < keys(order(i)) Or (keys(order(j)) = keys(order(i)) And order(j) < order(i)) Then
				swap = order(i) : order(i) = order(j) : order(j) = swap
			End If
		Next j
		If text <> "" Then text = text & ", "
		text = text & names(order(i))(1) & " (" & names(order(i))(0) & ")"
	Next i
	nearestWanted = wanted : nearestCount = UBound(names) + 1 : nearestText = text
	NearestGlasses = text
End Function

' The character codes of TEXT, from index 1.
Function CharacterCodes(text As String)
	Dim codes() As Long, i As Long
	ReDim codes(Len(text))
	For i = 1 To Len(text)
		codes(i) = Asc(Mid(text, i, 1))
	Next i
	CharacterCodes = codes
End Function

' Levenshtein distance of two short texts given by their CharacterCodes.
Function EditDistance(a, b) As Long
	Dim row() As Long, i As Long, j As Long, diagonal As Long, above As Long, best As Long, lengthB As Long
	lengthB = UBound(b)
	ReDim row(lengthB)
	For j = 0 To lengthB
		row(j) = j
	Next j
	For i = 1 To UBound(a)
		diagonal = row(0)
		row(0) = i
		For j = 1 To lengthB
			above = row(j)
			best = diagonal
			If a(i) <> b(j) Then best = best + 1
			If above + 1 < best Then best = above + 1
			If row(j - 1) + 1 < best Then best = row(j - 1) + 1
			row(j) = best
			diagonal = above
		Next j
	Next i
	EditDistance = row(lengthB)
End Function

' The index of the glass in ROW of the sheet at WAVELENGTH nm.
Function GlassRowIndex(sheet As Object, row As Long, wavelength As Double)
	Dim cells, formula As Long, lambda As Double, low As Double, high As Double, n2 As Double
	Dim squared As Double, c As Long, words, coefficients() As Double, count As Long
	cells = sheet.getCellRangeByPosition(0, row, 7, row).getDataArray()(0)
	formula = cells(2)
	low = cells(3)
	high = cells(4)
	lambda = wavelength / 1000
	If Not (lambda >= low And lambda <= high) Then
		GlassRowIndex = "error: " & NumberText(wavelength) & " nm is outside the range of " & cells(0) & " " & cells(1) _
			& " (" & NumberText(low * 1000) & " to " & NumberText(high * 1000) & " nm)"
		Exit Function
	End If
	words = Split(Trim(CStr(cells(5))), " ")
	ReDim coefficients(UBound(words))
	For c = 0 To UBound(words)
		If words(c) <> "" Then
			coefficients(count) = Val(words(c))
			count = count + 1
		End If
	Next c
	If formula = 2 And count Mod 2 = 1 Then
		' Sellmeier: n^2 = 1 + c0 + B1 l^2/(l^2 - C1) + B2 l^2/(l^2 - C2) + ...
		squared = lambda * lambda
		n2 = 1 + coefficients(0)
		For c = 1 To count - 2 Step 2
			n2 = n2 + coefficients(c) * squared / (squared - coefficients(c + 1))
		Next c
	ElseIf formula = 3 And count Mod 2 = 1 Then
		' power series: n^2 = A + k1 l^p1 + k2 l^p2 + ...
		n2 = coefficients(0)
		For c = 1 To count - 2 Step 2
			n2 = n2 + coefficients(c) * lambda ^ coefficients(c + 1)
		Next c
	Else
		GlassRowIndex = "error: the row of " & cells(0) & " " & cells(1) & " in the sheet Glass is not formula 2 or 3 with an odd number of coefficients"
		Exit Function
	End If
	GlassRowIndex = Sqr(n2)
End Function
