#pragma once

// A plain-text description of the whole model: per mesh its name, visibility, type, counts and
// bounds, bone-weight lists, face groups and proxies; then the model's totals and bounds. The
// main window's "Show statistic" shows it, and vxminfo prints it.

#include <string>

#include "model/model_records.h"

// "Visible" or "Invisible".
void VisibilityText(bool Visible, std::string& Text);

// Empties Text and fills it with the report of Model, lines ended by CR LF.
void ModelStatisticsReport(const TMeshAs& Model, std::string& Text);
