// Plain data files of the last evaluation for other tools: the residua
// pattern (.res), the power pattern (.pat) and the aperture samples (.dat),
// one record per point, no header.
#pragma once

#include "format/format.h"
#include "format/output_file.h"
#include "params/output_paths.h"
#include "pattern/tables.h"

namespace output {

// Writes the files that the digits of `selector` (ijk) choose, in the order
// .res (k), .pat (j), .dat (i), each to its path in `paths` and replaced only
// when complete, and announces each once it is in place. `point_count`
// pattern rows and `ray_count` aperture samples are written; counts beyond
// the tables' capacities are cut to them, and a count of 0 or less gives a
// file with one empty record. A file that cannot be written is answered with
// one console line naming it and the reason, the old file stays as it was,
// and the other files are still written. The tables are only read. Returns
// the first file that was not written, or a status that is ok.
format::FileStatus OUTPUTARR(const pattern::Tables& tables, const params::OutputPaths& paths,
                             int selector, int ray_count, int point_count,
                             format::RecordSink& console);

}  // namespace output
