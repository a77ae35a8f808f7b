// Height field: a grid of squares across the primitive box whose heights follow crossing
// waves. Texture coordinates span the grid once.

procedure VXMPCreateControls;
begin
  VXM('addpcontrol', 'Cells', 'Int', '16', 'Cells', 'Squares along each side', '1', '400');
  VXM('addpcontrol', 'Height', 'Float', '0.2', 'Height', 'Height of the waves', '-100', '100');
  VXM('addpcontrol', 'Waves', 'Float', '1.5', 'Waves', 'Waves along each side', '0', '100');
  VXM('addpcontrol', 'Smooth', 'Bool', '1', 'Smooth', 'All squares in smoothing group 1');
  VXM('addpcontrol', 'Select', 'Bool', '0', 'Select crests',
      'Select the points above half the height');
  VXM('setpmessage', 'Height field: a grid of squares, heights from crossing waves.');
end;

procedure VXMPCreatePrimitive;
var
  n, i, j, a, s: Integer;
  h, w, x, y: Float;
begin
  n := Round(StrToFloat(VXM('getpcontrol', 'Cells')));
  if n < 1 then n := 1;
  h := StrToFloat(VXM('getpcontrol', 'Height'));
  w := StrToFloat(VXM('getpcontrol', 'Waves'));
  s := 0;
  if VXM('getpcontrol', 'Smooth') = '1' then s := 1;
  for j := 0 to n do
    for i := 0 to n do begin
      x := i / n - 0.5;
      y := j / n - 0.5;
      VXMPAddPoint(x, y, 0.5 * h * sin(2 * pi * w * x) * cos(2 * pi * w * y));
      VXMPAddTxCoord(i / n, j / n);
    end;
  for j := 0 to n - 1 do
    for i := 0 to n - 1 do begin
      a := j * (n + 1) + i;
      VXMPAddFaceInd(a, a + 1, a + n + 2, s, a, a + 1, a + n + 2);
      VXMPAddFaceInd(a, a + n + 2, a + n + 1, s, a, a + n + 2, a + n + 1);
    end;
  if VXM('getpcontrol', 'Select') = '1' then
    VXM('pselectptbox', '(0; 0; ' + FloatToStr(0.5 * Abs(h)) + ')',
        '(1; 1; ' + FloatToStr(0.25 * Abs(h)) + ')');
end;
