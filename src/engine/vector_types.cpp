#include "engine/vector_types.h"
