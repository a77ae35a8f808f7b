#pragma once

// The red, green and blue axis cross that marks an origin and its orientation: the work point,
// the camera focus, the grid's axes and the bone gizmo.

class TGLLines;

// Appends six nodes to Lines: the origin and (Length, 0, 0) in red, the origin and
// (0, Length, 0) in green, the origin and (0, 0, Length) in blue. Drawn as segments with the
// nodes' colours, they make one line per axis.
void MakeAxisLines(TGLLines& Lines, float Length);
