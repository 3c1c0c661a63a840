REM Numbers as the engine reads them: the shortest text that reads back as
REM exactly the same double, and which fields of an input file may become
REM number cells without changing what the engine reads.
Option Explicit

' The shortest text (15, 16 or 17 significant digits) that reads back as
' exactly X, with "." as the decimal point. Whole numbers below 1E+15 and
' magnitudes from 1E-04 to below 1E+15 are written without an exponent,
' others as 1.5E-07. The digits come from the exact decimal expansion of X,
' rounded to nearest, ties to even.
Function NumberText(x As Double) As String
	Dim digits As String, exponent As Long, rounded As String, roundedExponent As Long
	Dim n As Integer, sign As String, candidate As String
	If x = 0 Then
		NumberText = "0"
		Exit Function
	End If
	If x < 0 Then sign = "-"
	ExactDigits Abs(x), digits, exponent
	For n = 15 To 17
		RoundDigits digits, exponent, n, rounded, roundedExponent
		candidate = sign & DecimalText(rounded, roundedExponent)
		If n = 17 Or ReadsBack(candidate, x) Then
			NumberText = candidate
			Exit Function
		End If
	Next n
End Function

' True when Val reads TEXT as exactly X. Val is trusted only inside the
' range of normal doubles: near the ends 17 digits are always written.
Function ReadsBack(text As String, x As Double) As Boolean
	On Error GoTo Unreadable
	If Abs(x) < 2.3E-308 Or Abs(x) > 1E+308 Then Exit Function
	ReadsBack = Val(text) = x
	Exit Function
Unreadable:
	ReadsBack = False
End Function

' A (> 0, finite) = 0.DIGITS times 10^(EXPONENT + 1): DIGITS without leading
' zeros, EXPONENT the power of ten of the first digit.
Sub ExactDigits(ByVal a As Double, digits As String, exponent As Long)
	Dim binaryExponent As Long, limbs() As Double, count As Long, i As Long, lastPower As Long
	' a = mantissa * 2^binaryExponent with a whole mantissa below 2^53.
	Do While a >= 9007199254740992#
		a = a / 2
		binaryExponent = binaryExponent + 1
	Loop
	Do While Not IsWhole(a)
		a = a * 2
		binaryExponent = binaryExponent - 1
	Loop
	' The mantissa in limbs of seven decimal digits, lowest first; 5^1074
	' and 2^971 times a mantissa need at most 111 limbs.
	ReDim limbs(127)
	limbs(0) = a - FloorOf(a / 1E7) * 1E7
	a = FloorOf(a / 1E7)
	limbs(1) = a - FloorOf(a / 1E7) * 1E7
	limbs(2) = FloorOf(a / 1E7)
	count = 3
	If binaryExponent >= 0 Then
		lastPower = 0
		Do While binaryExponent > 0
			i = binaryExponent : If i > 20 Then i = 20
			MultiplyLimbs limbs, count, 2 ^ i
			binaryExponent = binaryExponent - i
		Loop
	Else
		' mantissa * 2^-k = mantissa * 5^k / 10^k
		lastPower = binaryExponent
		binaryExponent = -binaryExponent
		Do While binaryExponent > 0
			i = binaryExponent : If i > 9 Then i = 9
			MultiplyLimbs limbs, count, 5 ^ i
			binaryExponent = binaryExponent - i
		Loop
	End If
	Do While count > 1 And limbs(count - 1) = 0
		count = count - 1
	Loop
	digits = CStr(CLng(limbs(count - 1)))
	For i = count - 2 To 0 Step -1
		digits = digits & Right("000000" & CStr(CLng(limbs(i))), 7)
	Next i
	exponent = Len(digits) - 1 + lastPower
End Sub

Function IsWhole(a As Double) As Boolean
	If a >= 4503599627370496# Then
		IsWhole = True
	Else
		IsWhole = (a + 4503599627370496#) - 4503599627370496# = a
	End If
End Function

' Floor of a non-negative value below 2^52, by exact rounding.
Function FloorOf(a As Double) As Double
	Dim r As Double
	r = (a + 4503599627370496#) - 4503599627370496#
	If r > a Then r = r - 1
	FloorOf = r
End Function

Sub MultiplyLimbs(limbs() As Double, count As Long, factor As Double)
	Dim i As Long, carry As Double, t As Double
	For i = 0 To count - 1
		t = limbs(i) * factor + carry
		carry = FloorOf(t / 1E7)
		limbs(i) = t - carry * 1E7
	Next i
	Do While carry > 0
		limbs(count) = carry - FloorOf(carry / 1E7) * 1E7
		carry = FloorOf(carry / 1E7)
		count = count + 1
	Loop
End Sub

' DIGITS rounded to N significant digits (ties to even), trailing zeros
' dropped; the exponent grows when the rounding carries into a new digit.
Sub RoundDigits(digits As String, exponent As Long, n As Integer, rounded As String, roundedExponent As Long)
	Dim head As String, nextDigit As String, rest As String, up As Boolean, i As Integer, d As Integer
	roundedExponent = exponent
	If Len(digits) <= n Then
		rounded = digits
	Else
		head = Left(digits, n)
		nextDigit = Mid(digits, n + 1, 1)
		rest = Mid(digits, n + 2)
		If nextDigit > "5" Then
			up = True
		ElseIf nextDigit = "5" Then
			up = Len(Replace(rest, "0", "")) > 0 Or (Val(Right(head, 1)) Mod 2 = 1)
		End If
		If up Then
			i = n
			Do
				d = Val(Mid(head, i, 1)) + 1
				If d < 10 Then
					Mid(head, i, 1) = CStr(d)
					Exit Do
				End If
				Mid(head, i, 1) = "0"
				i = i - 1
				If i = 0 Then
					head = "1" & head
					roundedExponent = roundedExponent + 1
					Exit Do
				End If
			Loop
		End If
		rounded = head
	End If
	Do While Len(rounded) > 1 And Right(rounded, 1) = "0"
		rounded = Left(rounded, Len(rounded) - 1)
	Loop
End Sub

' 0.DIGITS * 10^(EXPONENT + 1) as text: plain from 1E-04 to below 1E+15,
' otherwise with an exponent of at least two digits.
Function DecimalText(digits As String, exponent As Long) As String
	Dim text As String
	If exponent < -4 Or exponent >= 15 Then
		text = Left(digits, 1)
		If Len(digits) > 1 Then text = text & "." & Mid(digits, 2)
		If exponent < 0 Then
			text = text & "E-" & TwoDigits(-exponent)
		Else
			text = text & "E+" & TwoDigits(exponent)
		End If
	ElseIf exponent < 0 Then
		text = "0." & String(-exponent - 1, "0") & digits
	ElseIf Len(digits) <= exponent + 1 Then
		text = digits & String(exponent + 1 - Len(digits), "0")
	Else
		text = Left(digits, exponent + 1) & "." & Mid(digits, exponent + 2)
	End If
	DecimalText = text
End Function

' An exponent with at least two digits.
Function TwoDigits(n As Long) As String
	TwoDigits = CStr(n)
	If n < 10 Then TwoDigits = "0" & TwoDigits
End Function

' Whether FIELD becomes a number cell: its exported text reads the same as
' the field, and it needs at most 15 digits, the most that a saved workbook
' keeps of a number cell.
Function IsExactNumber(field As String) As Boolean
	Dim value As Double, exported As String, digits As String
	If field = "" Or Len(field) > 40 Then Exit Function
	If Not LooksLikeNumber(field) Then Exit Function
	value = Val(field)
	If value = 0 And Left(field, 1) = "-" Then Exit Function
	exported = NumberText(value)
	If Val(exported) <> value Then Exit Function
	If WholePrefix(exported) <> WholePrefix(field) Then Exit Function
	digits = exported
	If InStr(digits, "E") > 0 Then digits = Left(digits, InStr(digits, "E") - 1)
	digits = Replace(Replace(digits, "-", ""), ".", "")
	Do While Left(digits, 1) = "0" And Len(digits) > 1
		digits = Mid(digits, 2)
	Loop
	IsExactNumber = Len(digits) <= 15
End Function

' Digits with an optional "-", a "." and an exponent: no blanks, no "+".
Function LooksLikeNumber(field As String) As Boolean
	Dim i As Long, ch As String, digits As Long, seenPoint As Boolean, seenExponent As Boolean, exponentDigits As Long
	i = 1
	If Left(field, 1) = "-" Then i = 2
	Do While i <= Len(field)
		ch = Mid(field, i, 1)
		If ch >= "0" And ch <= "9" Then
			If seenExponent Then exponentDigits = exponentDigits + 1 Else digits = digits + 1
		ElseIf ch = "." And Not seenPoint And Not seenExponent Then
			seenPoint = True
		ElseIf (ch = "e" Or ch = "E") And Not seenExponent And digits > 0 Then
			seenExponent = True
			If Mid(field, i + 1, 1) = "-" Or Mid(field, i + 1, 1) = "+" Then i = i + 1
		Else
			Exit Function
		End If
		i = i + 1
	Loop
	LooksLikeNumber = digits > 0 And (Not seenExponent Or exponentDigits > 0)
End Function

' What atoi reads from the text: sign and digits, leading zeros dropped.
Function WholePrefix(text As String) As String
	Dim i As Long, sign As String, digits As String, ch As String
	i = 1
	Do While i <= Len(text) And InStr(" " & Chr(9) & Chr(10) & Chr(11) & Chr(12) & Chr(13), Mid(text, i, 1)) > 0
		i = i + 1
	Loop
	ch = Mid(text, i, 1)
	If ch = "-" Or ch = "+" Then
		If ch = "-" Then sign = "-"
		i = i + 1
	End If
	Do While i <= Len(text)
		ch = Mid(text, i, 1)
		If ch < "0" Or ch > "9" Then Exit Do
		If Not (digits = "" And ch = "0") Then digits = digits & ch
		i = i + 1
	Loop
	If digits = "" Then
		WholePrefix = "0"
	Else
		WholePrefix = sign & digits
	End If
End Function
