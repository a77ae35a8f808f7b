// Star prism: a star of any number of rays extruded along the box's up axis, with top and
// bottom caps. The caps are mapped from above, the sides around.

procedure VXMPCreateControls;
begin
  VXM('addpcontrol', 'Rays', 'Int', '5', 'Rays', 'Number of rays', '2', '1000');
  VXM('addpcontrol', 'Inner', 'Float', '0.2', 'Inner radius', 'Radius between the rays', '0', '100');
  VXM('addpcontrol', 'Outer', 'Float', '0.5', 'Outer radius', 'Radius at the tips', '0', '100');
  VXM('addpcontrol', 'Twist', 'Float', '0', 'Twist°', 'Turn of the top against the bottom',
      '-3600', '3600');
  VXM('addpcontrol', 'Map', 'Combo', '1', 'Mapping', 'Texture mapping',
      'None'#13#10'Cylinder'#13#10'Box');
  VXM('setpmessage', 'Star prism: a star extruded along the up axis.');
end;

procedure VXMPCreatePrimitive;
var
  rays, n, i, k, j, top, bottom: Integer;
  ri, ro, tw, a, rad, z: Float;
begin
  rays := Round(StrToFloat(VXM('getpcontrol', 'Rays')));
  if rays < 2 then rays := 2;
  ri := StrToFloat(VXM('getpcontrol', 'Inner'));
  ro := StrToFloat(VXM('getpcontrol', 'Outer'));
  tw := DegToRad(StrToFloat(VXM('getpcontrol', 'Twist')));
  n := 2 * rays;
  // Outline points of the bottom (0 .. n-1), then of the top (n .. 2n-1), then both centres.
  for j := 0 to 1 do begin
    z := j - 0.5;
    for i := 0 to n - 1 do begin
      rad := ri;
      if i mod 2 = 0 then rad := ro;
      a := 2 * pi * i / n + tw * j;
      VXMPAddPoint(rad * cos(a), rad * sin(a), z);
    end;
  end;
  bottom := 2 * n;
  top := bottom + 1;
  VXMPAddPoint(0, 0, -0.5);
  VXMPAddPoint(0, 0, 0.5);
  for i := 0 to n - 1 do begin
    k := (i + 1) mod n;
    VXMPAddFaceInd(i, k, k + n, 1 shl (i mod 31));
    VXMPAddFaceInd(i, k + n, i + n, 1 shl (i mod 31));
    VXMPAddFaceInd(bottom, k, i, 0);
    VXMPAddFaceInd(top, i + n, k + n, 0);
  end;
  // The texture commands map the selected triangles; the star comes out unselected.
  VXM('pselecttr', '1');
  case StrToInt(VXM('getpcontrol', 'Map')) of
    1: VXM('pcovertxcyl', '(0; 0; 1)', '(1; 0; 0)', '1');
    2: VXM('pcovertxbox', '0');
  end;
  VXM('pselecttr', '0');
end;
