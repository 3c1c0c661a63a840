REM The charts of the sheet Charts, redrawn from the sheet Report after every
REM run: the spot diagram of each wavelength (job 1), the x-fan and the y-fan
REM with their fitted curves (job 4), and the merit per row (jobs 2, 3, 5, 6).
REM Their data are copied to the hidden sheet ChartData. A chart whose job
REM did not run shows no data and says so in its title. The field curves of
REM the sheet Fields (lens-info --fields) are drawn here too, after every Run.
Option Explicit

Private Const CHART_SHEET = "Charts"
Private Const DATA_SHEET = "ChartData"
' Layout on the sheet Charts, in 1/100 mm.
Private Const TOP = 1500
Private Const LEFT_EDGE = 500
Private Const SPOT_SIZE = 8000
Private Const GAP = 400
Private Const WIDE = 12500
Private Const HIGH = 8000
' Samples of a fitted fan curve over t from -1 to 1.
Private Const CURVE_SAMPLES = 41

Private dataColumn As Long

Sub UpdateCharts()
	Dim report As Object, job As Integer, data
	report = ThisComponent.Sheets.getByName("Report")
	data = UsedData(report)
	job = ReportJob(data)
	ThisComponent.Sheets.getByName(DATA_SHEET).clearContents(1 + 2 + 4 + 16)
	dataColumn = 0
	ThisComponent.Sheets.getByName(CHART_SHEET).getCellByPosition(0, 0).String = ChartsHeading(job)
	If job = 1 Then
		DrawSpots data
	Else
		EmptyChart "Spot1", LEFT_EDGE, TOP, SPOT_SIZE, SPOT_SIZE, "Spot diagram: job 1 did not run" & LastRun(job)
		RemoveSpotCharts 2
	End If
	If job = 4 Then
		DrawFans data
	Else
		EmptyChart "XFan", LEFT_EDGE, TOP + SPOT_SIZE + GAP, WIDE, HIGH, "x-fan: job 4 did not run" & LastRun(job)
		EmptyChart "YFan", LEFT_EDGE + WIDE + GAP, TOP + SPOT_SIZE + GAP, WIDE, HIGH, "y-fan: job 4 did not run" & LastRun(job)
	End If
	If job = 2 Or job = 3 Or job = 5 Or job = 6 Then
		DrawMerit data, job
	Else
		EmptyChart "Merit", LEFT_EDGE, TOP + SPOT_SIZE + HIGH + 2 * GAP, WIDE, HIGH, _
			"Merit: no optimisation (jobs 2, 3, 5, 6) ran" & LastRun(job)
	End If
End Sub

Function ChartsHeading(job As Integer) As String
	If job = 0 Then
		ChartsHeading = "Charts of the sheet Report: no report yet"
	Else
		ChartsHeading = "Charts of the sheet Report: job " & job
	End If
End Function

Function LastRun(job As Integer) As String
	If job = 0 Then
		LastRun = " (no report)"
	Else
		LastRun = " (the report is of job " & job & ")"
	End If
End Function

' The job that wrote the report, from its first heading; 0 if none.
Function ReportJob(data) As Integer
	Dim first As String
	If UBound(data) < 0 Then Exit Function
	first = CStr(data(0)(0))
	If InStr(first, "中心光束") > 0 Then
		ReportJob = 1
	ElseIf Left(first, 2) = "波長" And Right(first, 4) = "(nm)" Then
		ReportJob = 4
	ElseIf InStr(first, "+2軸間距離") > 0 Then
		ReportJob = 6
	ElseIf InStr(first, "+1軸間距離") > 0 Then
		ReportJob = 5
	ElseIf InStr(first, "曲率(1/R)最適化") > 0 Then
		ReportJob = 2
	ElseIf InStr(first, "間隔(D)最適化") > 0 Then
		ReportJob = 3
	End If
End Function

Function UsedData(sheet As Object)
	Dim cursor As Object
	cursor = sheet.createCursor()
	cursor.gotoEndOfUsedArea(False)
	UsedData = sheet.getCellRangeByPosition(0, 0, cursor.RangeAddress.EndColumn, cursor.RangeAddress.EndRow).getDataArray()
End Function

Function Cell(data, r As Long, c As Long)
	Cell = ""
	If r > UBound(data) Then Exit Function
	If c > UBound(data(r)) Then Exit Function
	Cell = data(r)(c)
End Function

Function IsNumber(value) As Boolean
	IsNumber = VarType(value) = V_DOUBLE
End Function

' ---- job 1: one spot diagram per wavelength, one scale for all -------------

' Each panel shows the spots about their centroid in micrometres, with the
' same half-width on both axes and in every panel.
Sub DrawSpots(data)
	Dim r As Long, w As Long, heading As String, count As Long, last As Long
	Dim centres() As Double, radii() As Double, reach() As Double, starts() As Long, ends() As Long
	Dim span As Double, chart As Object, columns() As Long, n As Long
	ReDim starts(19) : ReDim ends(19) : ReDim centres(39) : ReDim radii(19) : ReDim reach(19) : ReDim columns(19)
	For r = 0 To UBound(data)
		heading = CStr(Cell(data, r, 0))
		If InStr(heading, "スポットダイアグラム") > 0 And count < 20 Then
			starts(count) = r + 2
			last = r + 1
			Do While last + 1 <= UBound(data) And IsNumber(Cell(data, last + 1, 0))
				last = last + 1
			Loop
			ends(count) = last
			count = count + 1
		End If
	Next r
	If count = 0 Then
		EmptyChart "Spot1", LEFT_EDGE, TOP, SPOT_SIZE, SPOT_SIZE, "Spot diagram: the report holds no spots"
		RemoveSpotCharts 2
		Exit Sub
	End If
	span = 0
	For w = 0 To count - 1
		SpotStatistics data, starts(w), ends(w), centres(2 * w), centres(2 * w + 1), radii(w), reach(w)
		If reach(w) > span Then span = reach(w)
	Next w
	span = NiceCeiling(span * 1000 * 1.05)
	For w = 0 To count - 1
		columns(w) = CopyOffsets(data, starts(w), ends(w), centres(2 * w), centres(2 * w + 1), n)
		chart = NewXYChart("Spot" & (w + 1), LEFT_EDGE + w * (SPOT_SIZE + GAP), TOP, SPOT_SIZE, SPOT_SIZE, _
			WavelengthLabel(w) & ": " & n & " spots, rms " & Format(radii(w) * 1000, "0.00") & " µm" _
			& Chr(10) & "centre " & Format(centres(2 * w), "0.0000") & ", " & Format(centres(2 * w + 1), "0.0000") & " mm")
		chart.Title.CharHeight = 9
		AddSeries chart, columns(w), columns(w) + 1, ends(w) - starts(w) + 1, "spots", False, SpotColour(w)
		SetAxis chart, chart.Diagram.XAxis, -span, span, span / 2
		SetAxis chart, chart.Diagram.YAxis, -span, span, span / 2
		chart.HasLegend = False
		SquareDiagram chart
	Next w
	RemoveSpotCharts count + 1
End Sub

' Removes the spot charts of wavelengths FIRST on, left from a run with more.
Sub RemoveSpotCharts(first As Long)
	Dim w As Long, shape As Object
	For w = first To 20
		shape = ChartShape("Spot" & w)
		If Not IsNull(shape) Then ThisComponent.Sheets.getByName(CHART_SHEET).DrawPage.remove(shape)
	Next w
End Sub

' The chart shape named NAME on the sheet Charts, or on SHEETNAME (Null if
' none). Charts are found by their shape's name, which a saved workbook
' keeps; the name of the chart object itself becomes "Object 1" and so on
' when it is opened.
Function ChartShape(name As String, Optional sheetName) As Object
	Dim page As Object, i As Long, shape As Object, target As String
	target = CHART_SHEET
	If Not IsMissing(sheetName) Then target = sheetName
	page = ThisComponent.Sheets.getByName(target).DrawPage
	For i = 0 To page.Count - 1
		shape = page.getByIndex(i)
		If shape.supportsService("com.sun.star.drawing.OLE2Shape") Then
			If shape.Name = name Then
				ChartShape = shape
				Exit Function
			End If
		End If
	Next i
End Function

Function WavelengthLabel(w As Long) As String
	Dim wave As Object
	wave = ThisComponent.Sheets.getByName("IN_FM").getCellByPosition(8 + w, 15)
	WavelengthLabel = "Wavelength " & (w + 1)
	If wave.Type = com.sun.star.table.CellContentType.VALUE Then
		WavelengthLabel = Format(wave.Value, "0.0") & " nm"
	ElseIf wave.Type = com.sun.star.table.CellContentType.FORMULA Then
		If wave.FormulaResultType2 = com.sun.star.sheet.FormulaResult.VALUE Then
			WavelengthLabel = Format(wave.Value, "0.0") & " nm"
		End If
	End If
End Function

' The centroid of the finite spots, their rms distance from it and the
' largest offset from it in x or y (mm).
Sub SpotStatistics(data, first As Long, last As Long, cx As Double, cy As Double, rms As Double, reach As Double)
	Dim r As Long, x, y, n As Long, sumX As Double, sumY As Double, sum2 As Double
	For r = first To last
		x = Cell(data, r, 3) : y = Cell(data, r, 4)
		If IsNumber(x) And IsNumber(y) Then
			sumX = sumX + x : sumY = sumY + y : n = n + 1
		End If
	Next r
	cx = 0 : cy = 0 : rms = 0 : reach = 0
	If n = 0 Then Exit Sub
	cx = sumX / n : cy = sumY / n
	For r = first To last
		x = Cell(data, r, 3) : y = Cell(data, r, 4)
		If IsNumber(x) And IsNumber(y) Then
			sum2 = sum2 + (x - cx) ^ 2 + (y - cy) ^ 2
			If Abs(x - cx) > reach Then reach = Abs(x - cx)
			If Abs(y - cy) > reach Then reach = Abs(y - cy)
		End If
	Next r
	rms = Sqr(sum2 / n)
End Sub

' The smallest 1, 2 or 5 times a power of ten that is at least V (> 0).
Function NiceCeiling(v As Double) As Double
	Dim p As Double
	If v <= 0 Then
		NiceCeiling = 1
		Exit Function
	End If
	p = 10 ^ Int(Log(v) / Log(10))
	If v <= p Then
		NiceCeiling = p
	ElseIf v <= 2 * p Then
		NiceCeiling = 2 * p
	ElseIf v <= 5 * p Then
		NiceCeiling = 5 * p
	Else
		NiceCeiling = 10 * p
	End If
End Function

' Copies the spots of rows FIRST to LAST to ChartData as offsets from
' (CX, CY) in micrometres; N is the number of finite spots. Returns the
' first of the two data columns.
Function CopyOffsets(data, first As Long, last As Long, cx As Double, cy As Double, n As Long) As Long
	Dim sheet As Object, points(), r As Long, x, y
	sheet = ThisComponent.Sheets.getByName(DATA_SHEET)
	CopyOffsets = dataColumn
	sheet.getCellByPosition(dataColumn, 0).String = "dX (µm)"
	sheet.getCellByPosition(dataColumn + 1, 0).String = "dY (µm)"
	ReDim points(last - first)
	n = 0
	For r = first To last
		x = Cell(data, r, 3) : y = Cell(data, r, 4)
		If IsNumber(x) And IsNumber(y) Then
			points(r - first) = Array((x - cx) * 1000, (y - cy) * 1000)
			n = n + 1
		Else
			points(r - first) = Array("", "")
		End If
	Next r
	sheet.getCellRangeByPosition(dataColumn, 1, dataColumn + 1, last - first + 1).setDataArray(points)
	dataColumn = dataColumn + 2
End Function

Function SpotColour(w As Long) As Long
	Select Case w Mod 3
		Case 0 : SpotColour = RGB(31, 119, 180)
		Case 1 : SpotColour = RGB(44, 160, 44)
		Case Else : SpotColour = RGB(214, 39, 40)
	End Select
End Function

' ---- job 4: the two fans and their fitted curves ----------------------------

Sub DrawFans(data)
	Dim xfan As Object, yfan As Object, r As Long, w As Long, heading As String
	xfan = NewXYChart("XFan", LEFT_EDGE, TOP + SPOT_SIZE + GAP, WIDE, HIGH, "x-fan: AB (waves) against t = j/NSCAN")
	yfan = NewXYChart("YFan", LEFT_EDGE + WIDE + GAP, TOP + SPOT_SIZE + GAP, WIDE, HIGH, "y-fan: AB (waves) against t = j/NSCAN")
	w = 0
	r = 0
	Do While r <= UBound(data)
		heading = CStr(Cell(data, r, 0))
		If Left(heading, 2) = "波長" And Right(heading, 4) = "(nm)" Then
			r = AddFan(xfan, data, r + 1, w, Mid(heading, 3, Len(heading) - 6))
			' the y-fan's column header follows after empty lines
			Do While r <= UBound(data) And CStr(Cell(data, r, 0)) = ""
				r = r + 1
			Loop
			r = AddFan(yfan, data, r, w, Mid(heading, 3, Len(heading) - 6))
			w = w + 1
		Else
			r = r + 1
		End If
	Loop
	SetAxisTitles xfan, "t", "AB (waves)"
	SetAxisTitles yfan, "t", "AB (waves)"
	SetAxis xfan, xfan.Diagram.XAxis, -1, 1, 0.5
	SetAxis yfan, yfan.Diagram.XAxis, -1, 1, 0.5
	xfan.Diagram.YAxis.CrossoverPosition = com.sun.star.chart.ChartAxisPosition.START
	yfan.Diagram.YAxis.CrossoverPosition = com.sun.star.chart.ChartAxisPosition.START
End Sub

' Adds the fan whose column header is in row R: its rows as points, its
' fit as a curve. Returns the row after the fan.
Function AddFan(chart As Object, data, r As Long, w As Long, wave As String) As Long
	Dim first As Long, last As Long, n As Long, nscan As Long, j As Long, m As Long, t As Double
	Dim coefficients(6) As Double, value As Double, sheet As Object, column As Long, points()
	first = r + 1
	last = r
	Do While last + 1 <= UBound(data) And IsNumber(Cell(data, last + 1, 0))
		last = last + 1
	Loop
	n = last - first + 1
	For m = 0 To 6
		If IsNumber(Cell(data, last + 1 + m, 1)) Then coefficients(m) = Cell(data, last + 1 + m, 1)
	Next m
	AddFan = last + 1 + 7
	If n < 1 Then Exit Function
	nscan = (n - 1) / 2
	sheet = ThisComponent.Sheets.getByName(DATA_SHEET)
	column = dataColumn
	dataColumn = dataColumn + 4
	sheet.getCellByPosition(column, 0).String = "t"
	sheet.getCellByPosition(column + 1, 0).String = "AB " & FormatWave(wave) & " nm"
	sheet.getCellByPosition(column + 2, 0).String = "t"
	sheet.getCellByPosition(column + 3, 0).String = "fit " & FormatWave(wave) & " nm"
	ReDim points(n - 1)
	For j = 0 To n - 1
		If nscan > 0 Then t = (j - nscan) / nscan Else t = 0
		value = 0
		If IsNumber(Cell(data, first + j, 3)) Then
			points(j) = Array(t, Cell(data, first + j, 3))
		Else
			points(j) = Array(t, "")
		End If
	Next j
	sheet.getCellRangeByPosition(column, 1, column + 1, n).setDataArray(points)
	ReDim points(CURVE_SAMPLES - 1)
	For j = 0 To CURVE_SAMPLES - 1
		t = -1 + 2 * j / (CURVE_SAMPLES - 1)
		value = 0
		For m = 6 To 0 Step -1
			value = value * t + coefficients(m)
		Next m
		points(j) = Array(t, value)
	Next j
	sheet.getCellRangeByPosition(column + 2, 1, column + 3, CURVE_SAMPLES).setDataArray(points)
	AddSeries chart, column, column + 1, n, FormatWave(wave) & " nm", False, SpotColour(w)
	AddSeries chart, column + 2, column + 3, CURVE_SAMPLES, FormatWave(wave) & " nm, fit", True, SpotColour(w)
End Function

Function FormatWave(text As String) As String
	If IsNumeric(text) Then FormatWave = Format(Val(text), "0.0") Else FormatWave = text
End Function

' ---- jobs 2, 3, 5, 6: the merit per row on a logarithmic axis ---------------

Sub DrawMerit(data, job As Integer)
	Dim column As Long, r As Long, n As Long, points(), chart As Object, eColumn As Long, sheet As Object
	Dim low As Double, high As Double
	Select Case job
		Case 5 : eColumn = 2
		Case 6 : eColumn = 3
		Case Else : eColumn = 1
	End Select
	ReDim points(UBound(data))
	For r = 2 To UBound(data)
		If IsNumber(Cell(data, r, 0)) And IsNumber(Cell(data, r, eColumn)) Then
			If Cell(data, r, eColumn) > 0 Then
				points(n) = Array(Cell(data, r, 0), Cell(data, r, eColumn))
				If n = 0 Or Cell(data, r, eColumn) < low Then low = Cell(data, r, eColumn)
				If n = 0 Or Cell(data, r, eColumn) > high Then high = Cell(data, r, eColumn)
				n = n + 1
			End If
		End If
	Next r
	If n = 0 Then
		EmptyChart "Merit", LEFT_EDGE, TOP + SPOT_SIZE + HIGH + 2 * GAP, WIDE, HIGH, "Merit: the report of job " & job & " holds no positive E"
		Exit Sub
	End If
	ReDim Preserve points(n - 1)
	sheet = ThisComponent.Sheets.getByName(DATA_SHEET)
	column = dataColumn
	dataColumn = dataColumn + 2
	sheet.getCellByPosition(column, 0).String = "No"
	sheet.getCellByPosition(column + 1, 0).String = "E"
	sheet.getCellRangeByPosition(column, 1, column + 1, n).setDataArray(points)
	chart = NewXYChart("Merit", LEFT_EDGE, TOP + SPOT_SIZE + HIGH + 2 * GAP, WIDE, HIGH, "Merit E per row, job " & job)
	AddSeries chart, column, column + 1, n, "E", True, RGB(31, 119, 180)
	chart.Diagram.YAxis.Logarithmic = True
	SetAxisTitles chart, "No", "E (log scale)"
	chart.HasLegend = False
End Sub

' ---- the sheet Fields: field curvature and distortion -------------------------

' After every Run, the field curves of the lens of the run (for an
' optimisation, the lens it left), as "lens-info DIR --fields --tsv" gives
' them in the folder's sub-folder "fields": the tangential and sagittal foci
' and the distortion against the field, one curve per wavelength, with the
' field upwards as a designer reads them. Their data are copied to the
' hidden sheet FieldData. A lens without field rows (rows 120 on, labelled
' "field") has only the central ray: the charts say so.
Private Const FIELDS_SHEET = "Fields"
Private Const FIELD_DATA_SHEET = "FieldData"
Private Const FIELDS_FOLDER = "fields"
Private Const FM_FIELD_ROW = 120
' The charts beside the table of fields, in 1/100 mm.
Private Const FIELD_LEFT = 21300
Private Const FIELD_TOP = 500
Private Const FIELD_WIDE = 12200
Private Const FIELD_HIGH = 10500

' Redraws the field charts; returns "" or what went wrong with lens-info
' (the charts then say it too). ENGINE is the engine's URL: lens-info is
' looked for beside it, then on the PATH.
Function UpdateFieldCharts(folder As String, engine As String) As String
	Dim source As String, tool As String, work As String, problem As String, lines
	If Not ThisComponent.Sheets.hasByName(FIELDS_SHEET) Then Exit Function
	ThisComponent.Sheets.getByName(FIELD_DATA_SHEET).clearContents(1 + 2 + 4 + 16)
	source = Layout.LensOfRun(folder, ReportJob(UsedData(ThisComponent.Sheets.getByName("Report"))))
	If FieldRowCount(source) = 0 Then
		EmptyFieldCharts "no fields: the lens has only the central ray (no field rows on this sheet)"
		Exit Function
	End If
	tool = Layout.ToolBeside(engine, "lens-info")
	If tool = "" Then
		problem = "lens-info not found beside the engine or on the PATH"
	Else
		work = folder & "/" & FIELDS_FOLDER
		problem = Layout.PrepareFolder(work, source)
	End If
	If problem = "" Then
		Image.PrepareOutput work, "fields"
		Image.RunWithOutput tool, work, "--fields --tsv", "fields"
		If FileExists(work & "/fields.tsv") Then
			lines = ReadShiftJisLines(work & "/fields.tsv")
			problem = DrawFieldCurves(lines)
		Else
			problem = "lens-info wrote no field curves: " & Image.FirstLine(work & "/fields.err")
		End If
	End If
	If problem <> "" Then EmptyFieldCharts problem
	UpdateFieldCharts = problem
End Function

' The number of field rows of the prescription file URL: rows from
' FM_FIELD_ROW on whose first cell, trimmed, reads "field" in any case.
Function FieldRowCount(url As String) As Long
	Dim lines, r As Long
	If Not FileExists(url) Then Exit Function
	lines = ReadShiftJisLines(url)
	For r = FM_FIELD_ROW To UBound(lines)
		If LCase(Trim(Split(lines(r) & Chr(9), Chr(9))(0))) = "field" Then FieldRowCount = FieldRowCount + 1
	Next r
End Function

Sub EmptyFieldCharts(reason As String)
	EmptyChart "FieldCurvature", FIELD_LEFT, FIELD_TOP, FIELD_WIDE, FIELD_HIGH, "Field curvature: " & reason, FIELDS_SHEET
	EmptyChart "Distortion", FIELD_LEFT + FIELD_WIDE + GAP, FIELD_TOP, FIELD_WIDE, FIELD_HIGH, "Distortion: " & reason, _
		FIELDS_SHEET
End Sub

' The two charts from lens-info's TSV LINES (a header, then the rows of
' each wavelength together), its columns found by their names; "" or what
' is missing.
Function DrawFieldCurves(lines) As String
	Dim header, wave As Long, fieldColumn As Long, tangential As Long, sagittal As Long, distortion As Long
	Dim fieldTitle As String, curvature As Object, distorted As Object, first As Long, n As Long, group As Long
	Dim column As Long, label As String
	If UBound(lines) < 1 Then
		DrawFieldCurves = "lens-info printed no field points"
		Exit Function
	End If
	header = TsvFields(lines(0))
	wave = ColumnOf(header, "wavelength_nm")
	fieldColumn = ColumnOf(header, "field_angle_rad")
	fieldTitle = "field angle (rad)"
	If fieldColumn < 0 Then
		fieldColumn = ColumnOf(header, "object_height_mm")
		fieldTitle = "object height (mm)"
	End If
	tangential = ColumnOf(header, "tangential_focus_mm")
	sagittal = ColumnOf(header, "sagittal_focus_mm")
	distortion = ColumnOf(header, "distortion_percent")
	If wave < 0 Or fieldColumn < 0 Or tangential < 0 Or sagittal < 0 Or distortion < 0 Then
		DrawFieldCurves = "lens-info's field curves lack a column: " & lines(0)
		Exit Function
	End If
	curvature = NewXYChart("FieldCurvature", FIELD_LEFT, FIELD_TOP, FIELD_WIDE, FIELD_HIGH, _
		"Field curvature: tangential T (solid), sagittal S (dashed)", FIELDS_SHEET)
	distorted = NewXYChart("Distortion", FIELD_LEFT + FIELD_WIDE + GAP, FIELD_TOP, FIELD_WIDE, FIELD_HIGH, _
		"Distortion of the chief ray", FIELDS_SHEET)
	first = 1
	Do While first <= UBound(lines)
		label = TsvFields(lines(first))(wave)
		n = 0
		Do While first + n <= UBound(lines)
			If TsvFields(lines(first + n))(wave) <> label Then Exit Do
			n = n + 1
		Loop
		label = FormatWave(label) & " nm"
		CopyCurve lines, first, n, tangential, fieldColumn, column
		AddSeries curvature, column, column + 1, n, label & " T", True, SpotColour(group), FIELD_DATA_SHEET
		CopyCurve lines, first, n, sagittal, fieldColumn, column + 2
		AddSeries curvature, column + 2, column + 3, n, label & " S", True, SpotColour(group), FIELD_DATA_SHEET
		Dashed LastSeries(curvature)
		CopyCurve lines, first, n, distortion, fieldColumn, column + 4
		AddSeries distorted, column + 4, column + 5, n, label, True, SpotColour(group), FIELD_DATA_SHEET
		column = column + 6
		group = group + 1
		first = first + n
	Loop
	SetAxisTitles curvature, "focus from the image surface (mm, + behind it)", fieldTitle
	SetAxisTitles distorted, "distortion, 100 (real - paraxial) / paraxial height (%)", fieldTitle
	FieldDiagram curvature
	FieldDiagram distorted
End Function

' The legend below, and the same plot area in both charts, so that their
' field axes stand side by side at the same height.
Sub FieldDiagram(chart As Object)
	Dim position As New com.sun.star.awt.Rectangle
	chart.Legend.Alignment = com.sun.star.chart.ChartLegendPosition.BOTTOM
	position.X = 2000 : position.Y = 1300
	position.Width = FIELD_WIDE - position.X - 700 : position.Height = FIELD_HIGH - position.Y - 2800
	chart.Diagram.setDiagramPositionExcludingAxes(position)
End Sub

' The tab-separated fields of a TSV line (without its line end), and one
' empty field more, so that a short row has its first columns.
Function TsvFields(line)
	TsvFields = Split(Replace(Replace(line, Chr(13), ""), Chr(10), "") & Chr(9), Chr(9))
End Function

' The index of the column named NAME in HEADER, -1 if none.
Function ColumnOf(header, name As String) As Long
	Dim c As Long
	ColumnOf = -1
	For c = 0 To UBound(header)
		If header(c) = name Then
			ColumnOf = c
			Exit Function
		End If
	Next c
End Function

' Columns X and FIELD of the N TSV lines from FIRST as the FieldData columns
' COLUMN (x) and COLUMN + 1 (the field), from row 2; a value that is not a
' number (nan, inf) as an empty cell.
Sub CopyCurve(lines, first As Long, n As Long, x As Long, field As Long, column As Long)
	Dim points(), j As Long, fields
	ReDim points(n - 1)
	For j = 0 To n - 1
		fields = TsvFields(lines(first + j))
		points(j) = Array(NumberOrEmpty(fields(x)), NumberOrEmpty(fields(field)))
	Next j
	ThisComponent.Sheets.getByName(FIELD_DATA_SHEET).getCellRangeByPosition(column, 1, column + 1, n).setDataArray(points)
End Sub

Function NumberOrEmpty(text As String)
	NumberOrEmpty = ""
	If LooksLikeNumber(text) Then NumberOrEmpty = Val(text)
End Function

Function LastSeries(chart As Object) As Object
	Dim all
	all = ChartType(chart).getDataSeries()
	LastSeries = all(UBound(all))
End Function

Sub Dashed(series As Object)
	Dim dash As New com.sun.star.drawing.LineDash
	dash.Style = com.sun.star.drawing.DashStyle.RECT
	dash.Dashes = 1 : dash.DashLen = 400 : dash.Distance = 250
	series.LineStyle = com.sun.star.drawing.LineStyle.DASH
	series.LineDash = dash
	series.LineDashName = ""
End Sub

' ---- chart helpers -----------------------------------------------------------------

' A new XY chart on the sheet Charts (or on SHEETNAME), without series.
Function NewXYChart(name As String, x As Long, y As Long, width As Long, height As Long, title As String, _
		Optional sheetName) As Object
	Dim rect As New com.sun.star.awt.Rectangle, ranges(0) As New com.sun.star.table.CellRangeAddress
	Dim charts As Object, chart As Object, shape As Object, page As Object, objectName As String, i As Long
	Dim target As String
	target = CHART_SHEET
	If Not IsMissing(sheetName) Then target = sheetName
	charts = ThisComponent.Sheets.getByName(target).Charts
	rect.X = x : rect.Y = y : rect.Width = width : rect.Height = height
	ranges(0).Sheet = ThisComponent.Sheets.getByName(DATA_SHEET).RangeAddress.Sheet
	ranges(0).StartColumn = 0 : ranges(0).EndColumn = 1 : ranges(0).StartRow = 0 : ranges(0).EndRow = 1
	' A chart is redrawn in place: a removed chart's object name goes to the
	' next chart added, which could then show the removed one's picture.
	shape = ChartShape(name, target)
	If IsNull(shape) Then
		objectName = name
		Do While charts.hasByName(objectName)
			objectName = objectName & "x"
		Loop
		charts.addNewByName(objectName, rect, ranges(), True, False)
		page = ThisComponent.Sheets.getByName(target).DrawPage
		For i = 0 To page.Count - 1
			If page.getByIndex(i).supportsService("com.sun.star.drawing.OLE2Shape") Then
				If page.getByIndex(i).PersistName = objectName Then shape = page.getByIndex(i)
			End If
		Next i
		shape.Name = name
	End If
	chart = shape.Model
	' A chart read back from a saved workbook may come with a table of its
	' own (an internal data provider) instead of the cells: that table reads
	' every range as its first column and never changes, so such a chart
	' plotted dY = dX and kept the points of the run before. Its series are
	' made from the cells again.
	If chart.hasInternalDataProvider() Then
		chart.attachDataProvider(ThisComponent.createInstance("com.sun.star.chart2.data.DataProvider"))
	End If
	chart.Diagram = chart.createInstance("com.sun.star.chart.XYDiagram")
	ChartType(chart).setDataSeries(Array())
	chart.Diagram.HasXAxis = True
	chart.Diagram.HasYAxis = True
	chart.Diagram.HasYAxisGrid = True
	chart.Diagram.HasXAxisTitle = False
	chart.Diagram.HasYAxisTitle = False
	chart.Diagram.Wall.FillStyle = com.sun.star.drawing.FillStyle.SOLID
	chart.Diagram.Wall.LineStyle = com.sun.star.drawing.LineStyle.NONE
	chart.HasMainTitle = True
	chart.Title.String = title
	chart.Title.CharHeight = 11
	chart.HasLegend = True
	NewXYChart = chart
End Function

Sub EmptyChart(name As String, x As Long, y As Long, width As Long, height As Long, title As String, Optional sheetName)
	Dim chart As Object, target As String
	target = CHART_SHEET
	If Not IsMissing(sheetName) Then target = sheetName
	chart = NewXYChart(name, x, y, width, height, title, target)
	chart.HasLegend = False
	chart.Diagram.HasXAxis = False
	chart.Diagram.HasYAxis = False
	chart.Diagram.HasXAxisGrid = False
	chart.Diagram.HasYAxisGrid = False
	chart.Diagram.Wall.FillStyle = com.sun.star.drawing.FillStyle.NONE
	chart.Diagram.Wall.LineStyle = com.sun.star.drawing.LineStyle.DASH
End Sub

Function ChartType(chart As Object) As Object
	ChartType = chart.getFirstDiagram().getCoordinateSystems()(0).getChartTypes()(0)
End Function

' Adds the series of the ChartData columns (or DATASHEET's) CX (x) and CY
' (y), rows 2 to N + 1, its label in row 1 of CY: points only, or a line
' without points.
Sub AddSeries(chart As Object, cx As Long, cy As Long, n As Long, label As String, asLine As Boolean, colour As Long, _
		Optional dataSheet)
	Dim provider As Object, series As Object, xs As Object, ys As Object, lx As Object, ly As Object
	Dim symbol As New com.sun.star.chart2.Symbol, labelSequence As Object
	Dim source As String
	source = DATA_SHEET
	If Not IsMissing(dataSheet) Then source = dataSheet
	provider = chart.getDataProvider()
	series = createUnoService("com.sun.star.chart2.DataSeries")
	xs = provider.createDataSequenceByRangeRepresentation(DataRange(cx, 1, n, source))
	xs.Role = "values-x"
	ys = provider.createDataSequenceByRangeRepresentation(DataRange(cy, 1, n, source))
	ys.Role = "values-y"
	lx = createUnoService("com.sun.star.chart2.data.LabeledDataSequence")
	lx.setValues(xs)
	ly = createUnoService("com.sun.star.chart2.data.LabeledDataSequence")
	ly.setValues(ys)
	ThisComponent.Sheets.getByName(source).getCellByPosition(cy, 0).String = label
	labelSequence = provider.createDataSequenceByRangeRepresentation(DataRange(cy, 0, 1, source))
	labelSequence.Role = "label"
	ly.setLabel(labelSequence)
	series.setData(Array(lx, ly))
	series.Color = colour
	If asLine Then
		series.LineStyle = com.sun.star.drawing.LineStyle.SOLID
		series.LineWidth = 35
		symbol.Style = com.sun.star.chart2.SymbolStyle.NONE
	Else
		series.LineStyle = com.sun.star.drawing.LineStyle.NONE
		symbol.Style = com.sun.star.chart2.SymbolStyle.STANDARD
		symbol.StandardSymbol = 8
		symbol.Size.Width = 180
		symbol.Size.Height = 180
		symbol.FillColor = colour
		symbol.BorderColor = colour
	End If
	series.Symbol = symbol
	ChartType(chart).addDataSeries(series)
End Sub

' "$ChartData.$A$2:$A$30" for column C, N rows from row R (from 0), of
' ChartData or SHEETNAME.
Function DataRange(c As Long, r As Long, n As Long, Optional sheetName) As String
	Dim sheet As Object, address As String
	If IsMissing(sheetName) Then
		sheet = ThisComponent.Sheets.getByName(DATA_SHEET)
	Else
		sheet = ThisComponent.Sheets.getByName(sheetName)
	End If
	address = sheet.getCellRangeByPosition(c, r, c, r + n - 1).AbsoluteName
	DataRange = address
End Function

Sub SetAxis(chart As Object, axis As Object, low As Double, high As Double, stepSize As Double)
	axis.AutoMin = False : axis.AutoMax = False : axis.AutoStepMain = False
	axis.Min = low : axis.Max = high : axis.StepMain = stepSize
	axis.LinkNumberFormatToSource = False
	axis.NumberFormat = NumberFormatKey(chart, "0.###")
	axis.CrossoverPosition = com.sun.star.chart.ChartAxisPosition.START
End Sub

Function NumberFormatKey(chart As Object, code As String) As Long
	Dim locale As New com.sun.star.lang.Locale, formats As Object, key As Long
	locale.Language = "en" : locale.Country = "US"
	formats = chart.getNumberFormats()
	key = formats.queryKey(code, locale, False)
	If key < 0 Then key = formats.addNew(code, locale)
	NumberFormatKey = key
End Function

Sub SetAxisTitles(chart As Object, x As String, y As String)
	chart.Diagram.HasXAxisTitle = True
	chart.Diagram.XAxisTitle.String = x
	chart.Diagram.HasYAxisTitle = True
	chart.Diagram.YAxisTitle.String = y
End Sub

' Equal scales: a square plot area in the square chart.
Sub SquareDiagram(chart As Object)
	Dim position As New com.sun.star.awt.Rectangle, size As Long
	chart.Diagram.HasXAxisTitle = True
	chart.Diagram.XAxisTitle.String = "dX (µm)"
	chart.Diagram.HasYAxisTitle = True
	chart.Diagram.YAxisTitle.String = "dY (µm)"
	size = SPOT_SIZE - 3500
	position.X = 2200 : position.Y = 1700 : position.Width = size : position.Height = size
	chart.Diagram.setDiagramPositionExcludingAxes(position)
End Sub
