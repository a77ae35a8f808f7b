// Helix tube: a round tube wound along a helix around the box's up axis, with closed ends.
// Texture coordinates run around the tube and along it; the tube is smoothed by angle.

procedure VXMPCreateControls;
begin
  VXM('addpcontrol', 'Turns', 'Float', '3', 'Turns', 'Turns of the helix', '0.1', '100');
  VXM('addpcontrol', 'Steps', 'Int', '24', 'Steps / turn', 'Segments along one turn', '3', '256');
  VXM('addpcontrol', 'Sides', 'Int', '8', 'Sides', 'Segments around the tube', '3', '64');
  VXM('addpcontrol', 'Radius', 'Float', '0.4', 'Helix radius', 'Radius of the helix', '0', '100');
  VXM('addpcontrol', 'Tube', 'Float', '0.08', 'Tube radius', 'Radius of the tube', '0.001', '100');
  VXM('addpcontrol', 'Caps', 'Bool', '1', 'Close ends', 'Close both ends of the tube');
  VXM('setpmessage', 'Helix tube: a tube wound along a helix.');
end;

procedure VXMPCreatePrimitive;
var
  turns, r, t, a, b, pitch, cx, cy, cz, nx, ny: Float;
  steps, sides, rings, i, k, p, q, first, last: Integer;
begin
  turns := StrToFloat(VXM('getpcontrol', 'Turns'));
  steps := Round(StrToFloat(VXM('getpcontrol', 'Steps')));
  sides := Round(StrToFloat(VXM('getpcontrol', 'Sides')));
  r := StrToFloat(VXM('getpcontrol', 'Radius'));
  t := StrToFloat(VXM('getpcontrol', 'Tube'));
  if steps < 3 then steps := 3;
  if sides < 3 then sides := 3;
  rings := Round(turns * steps);
  if rings < 1 then rings := 1;
  // The helix climbs from -0.5 to 0.5.
  pitch := 1.0 / rings;
  for i := 0 to rings do begin
    a := 2 * pi * turns * i / rings;
    cx := r * cos(a);
    cy := r * sin(a);
    cz := -0.5 + pitch * i;
    // The tube's cross-section lies in the plane of the radius and the up axis.
    for k := 0 to sides do begin
      b := 2 * pi * k / sides;
      nx := cos(b);
      ny := sin(b);
      VXMPAddPoint(cx + t * nx * cos(a), cy + t * nx * sin(a), cz + t * ny);
      VXMPAddTxCoord(k / sides, i / rings);
    end;
  end;
  for i := 0 to rings - 1 do
    for k := 0 to sides - 1 do begin
      p := i * (sides + 1) + k;
      q := p + sides + 1;
      VXMPAddFaceInd(p, q, q + 1, 0, p, q, q + 1);
      VXMPAddFaceInd(p, q + 1, p + 1, 0, p, q + 1, p + 1);
    end;
  if VXM('getpcontrol', 'Caps') = '1' then begin
    // Each end is a fan around its ring's centre.
    first := StrToInt(VXM('getppointscount'));
    VXMPAddPoint(r, 0, -0.5);
    VXMPAddTxCoord(0.5, 0);
    last := first + 1;
    VXMPAddPoint(r * cos(2 * pi * turns), r * sin(2 * pi * turns), 0.5);
    VXMPAddTxCoord(0.5, 1);
    for k := 0 to sides - 1 do begin
      VXMPAddFaceInd(first, k + 1, k, 0, first, k + 1, k);
      p := rings * (sides + 1) + k;
      VXMPAddFaceInd(last, p, p + 1, 0, last, p, p + 1);
    end;
  end;
  VXM('pautosmooth', '60');
end;
