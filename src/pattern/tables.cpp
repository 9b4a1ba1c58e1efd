/*
 * Builds the workspace with its sine table already filled by SINARRAY.
 */
#include "pattern/tables.h"

#include "pattern/transform.h"

namespace pattern {

Workspace::Workspace() { SINARRAY(sines); }

}  // namespace pattern
