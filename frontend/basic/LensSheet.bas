REM The sheet Lens, where the designer writes the surfaces, and its link to
REM IN_FM: IN_FM's curvature, spacing, index and asphere cells are formulas
REM of the Lens rows (LinkLensSheet). LoadInputs fills the rows from a loaded
REM prescription (FillLensFromInputs) and Accept from "OUT_FM.txt"
REM (TakeOptimisedValues), so that the sheet keeps feeding IN_FM.
REM
REM A curvature that the radius cannot give exactly (1/(1/c) is not always
REM c) stands in the column "1/R exact", as a number where 15 digits hold it
REM and as text otherwise; the radius cell then holds a formula showing
REM 1/R. IN_FM takes the exact curvature while the radius cell holds that
REM formula, and the radius again as soon as the designer types one (or a
REM formula of his own).
Option Explicit

Private Const FM_SHEET = "IN_FM"
Private Const FM_SURFACE_ROW = 17
Private Const FM_WAVE_ROW = 15
Private Const FM_INDEX_COLUMN = 8
Private Const FM_MAX_WAVES = 20
' Extension columns of the prescription: header in row 14, K then A1..A16.
Private Const FM_EXTENSION_COLUMN = 30
Private Const FM_EXTENSION_HEADER_ROW = 14
Private Const ASPHERE_TERMS = 17
' The column lens-import keeps the glass name of each surface in.
Private Const FM_GLASS_COLUMN = 28

Private Const LENS = "Lens"
Private Const LENS_FIRST_ROW = 4
Private Const LENS_CAPACITY = 100
Private Const LENS_RADIUS = 2
Private Const LENS_THICKNESS = 3
Private Const LENS_MEDIUM = 4
Private Const LENS_MAKER = 5
Private Const LENS_CURVATURE = 6
Private Const LENS_CONIC = 7
' The radius formula of a row whose curvature stands in "1/R exact" holds
' this text: IN_FM takes the exact curvature while it is there. A radius
' typed, or a formula of the designer's, takes over.
Private Const EXACT_MARK = "see 1/R exact"
' A medium that the row's indices cannot be written as: IN_FM keeps them.
Private Const KEPT_INDICES = "(indices as loaded in IN_FM)"
' Room per word when a formula picks the j-th of blank-separated indices.
Private Const WORD_ROOM = 200

' ---- the link -----------------------------------------------------------------

' The number of surface rows that the sheet Lens feeds: IN_FM's NUMB, at
' most the rows the sheet has.
Function LensSurfaceCount() As Long
	Dim count As Long
	count = CLng(Val(FmSheet().getCellByPosition(1, 12).String))
	If count < 0 Then count = 0
	If count > LENS_CAPACITY Then count = LENS_CAPACITY
	LensSurfaceCount = count
End Function

Function WaveCount() As Long
	Dim count As Long
	count = CLng(Val(FmSheet().getCellByPosition(1, 13).String))
	If count < 0 Then count = 0
	If count > FM_MAX_WAVES Then count = FM_MAX_WAVES
	WaveCount = count
End Function

' IN_FM's cells of surfaces 0 to COUNT - 1 as formulas of the Lens rows.
Sub LinkLensSheet(count As Long)
	Dim fm As Object, k As Long, j As Long, row As Long, lensRow As Long, nwave As Long, c As Long
	Dim radius As String, exact As String, thickness As String, medium As String, maker As String
	Dim before As String, column As String, wordJ As String, word1 As String, cell As Object
	fm = FmSheet()
	nwave = WaveCount()
	' A header only over a column that holds a value: a lens of spheres
	' gives the engine the sheet it always had.
	For c = 0 To ASPHERE_TERMS - 1
		cell = fm.getCellByPosition(FM_EXTENSION_COLUMN + c, FM_EXTENSION_HEADER_ROW)
		If count > 0 Then
			cell.Formula = "=IF(COUNTA($Lens.$" & ColumnName(LENS_CONIC + c) & "$" & (LENS_FIRST_ROW + 1) & ":$" _
				& ColumnName(LENS_CONIC + c) & "$" & (LENS_FIRST_ROW + count) & ")>0;""" & AsphereHeader(c) & """;"""")"
		End If
	Next c
	For k = 0 To count - 1
		lensRow = LENS_FIRST_ROW + k + 1
		row = FM_SURFACE_ROW + k
		radius = LensRef(LENS_RADIUS, lensRow)
		exact = LensRef(LENS_CURVATURE, lensRow)
		thickness = LensRef(LENS_THICKNESS, lensRow)
		medium = LensRef(LENS_MEDIUM, lensRow)
		maker = LensRef(LENS_MAKER, lensRow)
		fm.getCellByPosition(2, row).Formula = "=IF(IFERROR(FIND(""" & EXACT_MARK & """;FORMULA(" & radius & "));0)>0;" _
			& Blank(exact) & ";IF(OR(" & radius & "="""";UPPER(" & radius & ")=""FLAT"");0;1/" & radius & "))"
		fm.getCellByPosition(3, row).Formula = "=" & Blank(thickness)
		fm.getCellByPosition(2, row).CellStyle = "EngineInput"
		fm.getCellByPosition(3, row).CellStyle = "EngineInput"
		If LensSheetObject().getCellByPosition(LENS_MEDIUM, lensRow - 1).String <> KEPT_INDICES Then
			word1 = Word(medium, 1)
			For j = 0 To nwave - 1
				column = ColumnName(FM_INDEX_COLUMN + j)
				If k > 0 Then before = column & row Else before = "1"
				wordJ = Word(medium, j + 1)
				cell = fm.getCellByPosition(FM_INDEX_COLUMN + j, row)
				cell.Formula = "=IF(OR(" & medium & "="""";UPPER(" & medium & ")=""AIR"");1;IF(UPPER(" & medium _
					& ")=""MIRROR"";-ABS(VALUE(" & before & "));IF(ISNUMBER(" & medium & ");" & medium _
					& ";IF(ISNUMBER(VALUE(" & word1 & "));IF(" & wordJ & "="""";" & word1 & ";" & wordJ _
					& ");GLASSINDEX(" & medium & ";" & column & "$" & (FM_WAVE_ROW + 1) & ";" & maker & "&"""")))))"
				cell.CellStyle = "EngineInput"
			Next j
		End If
		For c = 0 To ASPHERE_TERMS - 1
			cell = fm.getCellByPosition(FM_EXTENSION_COLUMN + c, row)
			cell.Formula = "=" & Blank(LensRef(LENS_CONIC + c, lensRow))
			cell.CellStyle = "EngineInput"
		Next c
	Next k
	LensSheetObject().getCellByPosition(0, 1).String = "This sheet feeds IN_FM: surfaces 0 to " & (count - 1) _
		& " (IN_FM's NUMB); the other cells of IN_FM are its own."
End Sub

Function AsphereHeader(c As Long) As String
	If c = 0 Then AsphereHeader = "K" Else AsphereHeader = "A" & c
End Function

' "$Lens.$C$5"
Function LensRef(column As Long, row1 As Long) As String
	LensRef = "$Lens.$" & ColumnName(column) & "$" & row1
End Function

' The cell's value, "" when it is empty (a reference to an empty cell is 0).
Function Blank(reference As String) As String
	Blank = "IF(ISBLANK(" & reference & ");"""";" & reference & ")"
End Function

' The N-th blank-separated word of the cell, as text.
Function Word(reference As String, n As Long) As String
	Word = "TRIM(MID(SUBSTITUTE(TRIM(" & reference & ");"" "";REPT("" "";" & WORD_ROOM & "));" _
		& ((n - 1) * WORD_ROOM + 1) & ";" & WORD_ROOM & "))"
End Function

' The Lens cell that IN_FM's cell (C, R) is a formula of, as
' "Lens.E7 (surface 2, medium after)"; "" for a cell that is not linked.
Function LensCellFor(c As Long, r As Long) As String
	Dim cell As Object, k As Long, column As Long, what As String
	cell = FmSheet().getCellByPosition(c, r)
	If InStr(cell.Formula, "$Lens.") = 0 Then Exit Function
	k = r - FM_SURFACE_ROW
	If k < 0 Or k >= LENS_CAPACITY Then Exit Function
	If c = 2 Then
		column = LENS_RADIUS : what = "radius"
	ElseIf c = 3 Then
		column = LENS_THICKNESS : what = "thickness"
	ElseIf c >= FM_INDEX_COLUMN And c < FM_INDEX_COLUMN + FM_MAX_WAVES Then
		column = LENS_MEDIUM : what = "medium after"
	ElseIf c >= FM_EXTENSION_COLUMN And c < FM_EXTENSION_COLUMN + ASPHERE_TERMS Then
		column = LENS_CONIC + c - FM_EXTENSION_COLUMN : what = AsphereHeader(c - FM_EXTENSION_COLUMN)
	Else
		Exit Function
	End If
	LensCellFor = "Lens." & ColumnName(column) & (LENS_FIRST_ROW + k + 1) & " (surface " & k & ", " & what & ")"
End Function

' ---- the fields ----------------------------------------------------------------

' The sheet Fields: the fields after field 1 (the central ray of IN_FM
' C7:C10), one per row from FIELDS_FIRST_ROW: U0, V0 (rad), X0, Y0 (mm),
' weight (empty: 1). IN_FM's rows from FM_FIELD_ROW are formulas of them,
' labelled "field" where the row holds a value.
Private Const FIELDS = "Fields"
Private Const FIELDS_FIRST_ROW = 4
Private Const FIELDS_CAPACITY = 20
Private Const FM_FIELD_ROW = 120
Private Const FIELD_VALUES = 5

' IN_FM's rows from FM_FIELD_ROW on as the rows of the sheet Fields.
Sub LinkFieldsTable()
	Dim rows(FIELDS_CAPACITY - 1) As Long, f As Long
	For f = 0 To FIELDS_CAPACITY - 1
		rows(f) = FM_FIELD_ROW + f
	Next f
	LinkFieldRows rows
End Sub

' IN_FM's row ROWS(f) as row f of the sheet Fields.
Sub LinkFieldRows(rows)
	Dim fm As Object, f As Long, c As Long, row1 As Long, values As String
	If Not ThisComponent.Sheets.hasByName(FIELDS) Then Exit Sub
	fm = FmSheet()
	For f = 0 To FIELDS_CAPACITY - 1
		row1 = FIELDS_FIRST_ROW + f + 1
		values = "$Fields.$B$" & row1 & ":$F$" & row1
		fm.getCellByPosition(0, rows(f)).Formula = "=IF(COUNTA(" & values & ")>0;""field"";"""")"
		For c = 1 To FIELD_VALUES
			fm.getCellByPosition(c, rows(f)).Formula = "=" & Blank("$Fields.$" & ColumnName(c) & "$" & row1)
		Next c
	Next f
End Sub

' The field rows of the prescription just loaded into IN_FM, in their
' order, into the sheet Fields; IN_FM's rows then come from it again, at
' the rows they were loaded from, the rest of the table after the last row
' of the sheet. Returns the number of fields moved.
Function FillFieldsFromInputs() As Long
	Dim fm As Object, sheet As Object, cursor As Object, lastRow As Long, r As Long, row, count As Long, c As Long
	Dim rows(FIELDS_CAPACITY - 1) As Long, f As Long
	If Not ThisComponent.Sheets.hasByName(FIELDS) Then Exit Function
	fm = FmSheet()
	sheet = ThisComponent.Sheets.getByName(FIELDS)
	sheet.getCellRangeByPosition(1, FIELDS_FIRST_ROW, FIELD_VALUES, FIELDS_FIRST_ROW + FIELDS_CAPACITY - 1) _
		.clearContents(1 + 2 + 4 + 16)
	cursor = fm.createCursor()
	cursor.gotoEndOfUsedArea(False)
	lastRow = cursor.RangeAddress.EndRow
	For r = FM_FIELD_ROW To lastRow
		row = fm.getCellRangeByPosition(0, r, FIELD_VALUES, r).getDataArray()(0)
		If LCase(Trim(CStr(row(0)))) = "field" And count < FIELDS_CAPACITY Then
			For c = 1 To FIELD_VALUES
				sheet.getCellByPosition(c, FIELDS_FIRST_ROW + count).setDataArray(Array(Array(row(c))))
			Next c
			fm.getCellRangeByPosition(0, r, FIELD_VALUES, r).clearContents(1 + 2 + 4 + 16)
			rows(count) = r
			count = count + 1
		End If
	Next r
	If lastRow < FM_FIELD_ROW - 1 Then lastRow = FM_FIELD_ROW - 1
	For f = count To FIELDS_CAPACITY - 1
		lastRow = lastRow + 1
		rows(f) = lastRow
	Next f
	LinkFieldRows rows
	FillFieldsFromInputs = count
End Function

' ---- filling the rows ------------------------------------------------------------

' The curvature of row K as the loaded or accepted text (a number where 15
' digits hold it): the exact column, and a radius formula that shows 1/R.
Sub SetExactCurvature(k As Long, value)
	Dim sheet As Object, exact As String
	sheet = LensSheetObject()
	sheet.getCellByPosition(LENS_CURVATURE, LENS_FIRST_ROW + k).setDataArray(Array(Array(value)))
	exact = "$" & ColumnName(LENS_CURVATURE) & (LENS_FIRST_ROW + k + 1)
	sheet.getCellByPosition(LENS_RADIUS, LENS_FIRST_ROW + k).Formula = "=IFERROR(IF(ISBLANK(" & exact & ");""flat"";IF(VALUE(" _
		& exact & ")=0;""flat"";1/VALUE(" & exact & ")));""" & EXACT_MARK & """)"
End Sub

Sub SetCell(column As Long, k As Long, value)
	LensSheetObject().getCellByPosition(column, LENS_FIRST_ROW + k).setDataArray(Array(Array(value)))
End Sub

' The Lens rows from the prescription just loaded into IN_FM (plain values),
' then IN_FM linked to them again. Returns the number of surfaces.
Function FillLensFromInputs() As Long
	Dim fm As Object, sheet As Object, count As Long, nwave As Long, k As Long, j As Long, c As Long
	Dim row, previous, waves, extension() As Long, values, r As Long, header As String
	fm = FmSheet()
	sheet = LensSheetObject()
	count = LensSurfaceCount()
	nwave = WaveCount()
	sheet.getCellRangeByPosition(0, LENS_FIRST_ROW, LENS_CONIC + ASPHERE_TERMS - 1, LENS_FIRST_ROW + LENS_CAPACITY - 1) _
		.clearContents(1 + 2 + 4 + 16)
	' The asphere columns wherever the loaded sheet has their headers; their
	' cells move to the Lens sheet, and the link writes them at its columns.
	ReDim extension(ASPHERE_TERMS - 1)
	values = fm.getCellRangeByPosition(FM_EXTENSION_COLUMN, FM_EXTENSION_HEADER_ROW, FM_EXTENSION_COLUMN + 255, _
		FM_EXTENSION_HEADER_ROW).getDataArray()(0)
	For c = 0 To ASPHERE_TERMS - 1
		extension(c) = -1
	Next c
	For c = 0 To UBound(values)
		header = UCase(Trim(CStr(values(c))))
		For r = 0 To ASPHERE_TERMS - 1
			If header = AsphereHeader(r) And extension(r) < 0 Then extension(r) = FM_EXTENSION_COLUMN + c
		Next r
	Next c
	If count > 0 Then waves = fm.getCellRangeByPosition(FM_INDEX_COLUMN, FM_WAVE_ROW, FM_INDEX_COLUMN + FM_MAX_WAVES - 1, _
		FM_WAVE_ROW).getDataArray()(0)
	For k = 0 To count - 1
		row = fm.getCellRangeByPosition(0, FM_SURFACE_ROW + k, FM_EXTENSION_COLUMN + 255, FM_SURFACE_ROW + k).getDataArray()(0)
		SetCell 0, k, CDbl(k)
		If k = 0 Then SetCell 1, k, "start plane"
		If k = count - 1 And k > 0 Then SetCell 1, k, "image"
		If IsEmptyField(row(2)) Then
			SetCell LENS_RADIUS, k, "flat"
		Else
			SetExactCurvature k, row(2)
		End If
		SetCell LENS_THICKNESS, k, row(3)
		SetMedium k, row, previous, waves, nwave
		For c = 0 To ASPHERE_TERMS - 1
			If extension(c) >= 0 Then SetCell LENS_CONIC + c, k, row(extension(c))
		Next c
		previous = row
	Next k
	' The loaded asphere cells now come from the Lens sheet.
	For c = 0 To ASPHERE_TERMS - 1
		If extension(c) >= 0 Then fm.getCellRangeByPosition(extension(c), FM_EXTENSION_HEADER_ROW, extension(c), _
			FM_SURFACE_ROW + count - 1).clearContents(1 + 2 + 4 + 16)
	Next c
	LinkLensSheet count
	FillLensFromInputs = count
End Function

Function IsEmptyField(value) As Boolean
	If VarType(value) = V_STRING Then IsEmptyField = value = ""
End Function

' The medium after surface K from its indices: AIR, MIRROR, the glass that
' lens-import named when it gives these very indices, one index, or the
' indices as blank-separated words (text, so each reaches IN_FM as it was).
Sub SetMedium(k As Long, row, previous, waves, nwave As Long)
	Dim j As Long, allOne As Boolean, mirror As Boolean, numbers As Boolean, same As Boolean, words As String
	Dim glass As String, maker As String, n, index, usable As Boolean
	If nwave = 0 Then Exit Sub
	allOne = True : mirror = k > 0 : numbers = True : same = True : usable = True
	For j = 0 To nwave - 1
		n = row(FM_INDEX_COLUMN + j)
		If VarType(n) = V_DOUBLE Then
			If n <> 1 Then allOne = False
			If k > 0 Then
				If VarType(previous(FM_INDEX_COLUMN + j)) <> V_DOUBLE Then
					mirror = False
				ElseIf n <> -Abs(previous(FM_INDEX_COLUMN + j)) Or n >= 0 Then
					mirror = False
				End If
			End If
			If j > 0 Then
				If VarType(row(FM_INDEX_COLUMN)) <> V_DOUBLE Then
					same = False
				ElseIf n <> row(FM_INDEX_COLUMN) Then
					same = False
				End If
			End If
			If words <> "" Then words = words & " "
			words = words & NumberText(n)
		Else
			numbers = False : allOne = False : mirror = False
			If j > 0 Then same = same And CStr(n) = CStr(row(FM_INDEX_COLUMN))
			If n = "" Or InStr(n, " ") > 0 Then usable = False
			If words <> "" Then words = words & " "
			words = words & n
		End If
	Next j
	' lens-import writes "SCHOTT:N-SK16"
	glass = Trim(CStr(row(FM_GLASS_COLUMN)))
	If InStr(glass, ":") > 0 Then
		maker = Left(glass, InStr(glass, ":") - 1)
		glass = Mid(glass, InStr(glass, ":") + 1)
	End If
	If allOne Then
		SetCell LENS_MEDIUM, k, "AIR"
		Exit Sub
	End If
	If mirror Then
		SetCell LENS_MEDIUM, k, "MIRROR"
		Exit Sub
	End If
	If numbers And glass <> "" Then
		same = True
		For j = 0 To nwave - 1
			index = GLASSINDEX(glass, waves(j), maker)
			If VarType(index) <> V_DOUBLE Then
				same = False
			ElseIf index <> row(FM_INDEX_COLUMN + j) Then
				same = False
			End If
		Next j
		If same Then
			SetCell LENS_MEDIUM, k, glass
			SetCell LENS_MAKER, k, maker
			Exit Sub
		End If
		same = False
	End If
	If glass <> "" Then SetCell LENS_MAKER, k, "(" & Trim(CStr(row(FM_GLASS_COLUMN))) & ", as lens-import named it)"
	If same Then
		SetCell LENS_MEDIUM, k, row(FM_INDEX_COLUMN)
	ElseIf usable Then
		SetCell LENS_MEDIUM, k, words
	Else
		SetCell LENS_MEDIUM, k, KEPT_INDICES
	End If
End Sub

' ---- taking an optimised lens back -------------------------------------------------

' The curvatures and spacings of "OUT_FM.txt" that differ from those of the
' "IN_FM.txt" it was made from, into the Lens rows; "" or the problem.
Function TakeOptimisedValues(folder As String) As String
	Dim optimised, exported, count As Long, k As Long, lineNumber As Long, fields, before, changed As Long
	Dim hasBefore As Boolean
	optimised = ReadShiftJisLines(folder & "/OUT_FM.txt")
	If FileExists(folder & "/IN_FM.txt") Then
		exported = ReadShiftJisLines(folder & "/IN_FM.txt")
		hasBefore = True
	End If
	count = LensSurfaceCount()
	If CLng(Val(FieldOf(optimised, 12, 1))) <> count Then
		TakeOptimisedValues = "OUT_FM.txt holds " & CLng(Val(FieldOf(optimised, 12, 1))) & " surfaces, IN_FM " & count _
			& ": it is not of this lens"
		Exit Function
	End If
	If InStr(FmSheet().getCellByPosition(2, FM_SURFACE_ROW).Formula, "$Lens.") = 0 And count > 0 Then
		TakeOptimisedValues = "the sheet Lens does not feed IN_FM"
		Exit Function
	End If
	For k = 0 To count - 1
		lineNumber = FM_SURFACE_ROW + k
		If Not hasBefore Or FieldOf(optimised, lineNumber, 2) <> FieldOf(exported, lineNumber, 2) Then
			SetExactCurvature k, FieldValue(FieldOf(optimised, lineNumber, 2))
		End If
		If Not hasBefore Or FieldOf(optimised, lineNumber, 3) <> FieldOf(exported, lineNumber, 3) Then
			SetCell LENS_THICKNESS, k, FieldValue(FieldOf(optimised, lineNumber, 3))
		End If
	Next k
End Function

' Field C of line R ("" where the file has none).
Function FieldOf(lines, r As Long, c As Long) As String
	Dim fields
	If r > UBound(lines) Then Exit Function
	fields = Split(lines(r), Chr(9))
	If c > UBound(fields) Then Exit Function
	FieldOf = fields(c)
End Function

Function FmSheet() As Object
	FmSheet = ThisComponent.Sheets.getByName(FM_SHEET)
End Function

Function LensSheetObject() As Object
	LensSheetObject = ThisComponent.Sheets.getByName(LENS)
End Function

' The spreadsheet's letters of column C (from 0): 0 "A", 27 "AB".
Function ColumnName(ByVal c As Long) As String
	Dim name As String
	c = c + 1
	Do While c > 0
		name = Chr(Asc("A") + (c - 1) Mod 26) & name
		c = (c - 1) \ 26
	Loop
	ColumnName = name
End Function
