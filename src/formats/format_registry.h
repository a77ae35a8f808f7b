#pragma once

// The table of model file formats that the engine's registry knows: each built format under its
// extensions and descriptions. RegisterVectorFileFormats runs once at program start (and in every
// tool that opens model files) before any file is opened; later calls change nothing.

void RegisterVectorFileFormats();
