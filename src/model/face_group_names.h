#pragma once

// Face-group names of one mesh: lookup without regard to ASCII case and new unique names.

#include <cstdint>
#include <string>

#include "model/model_records.h"

// Index of the first face group whose name equals Name (ASCII case ignored); -1 when none.
int32_t FindFaceGroupByName(const TMeshA& Mesh, const std::string& Name);

// Base followed by the first number 1, 2, ... that no face group of the mesh has.
void MakeUniqueFaceGroupName(const TMeshA& Mesh, const std::string& Base, std::string& Name);
