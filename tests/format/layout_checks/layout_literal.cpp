// Compiled by the test suite, never linked: as it stands it must compile, and
// with one of the KV_MISUSE_* macros defined it must not, since a layout
// written in the code is parsed while the program is compiled.
#include "format/format.h"

void write(format::RecordSink& sink, std::string_view typed) {
#if defined(KV_MISUSE_UNCLOSED_LAYOUT)
  sink.write("(A,F8", 1.0);
#elif defined(KV_MISUSE_UNKNOWN_DESCRIPTOR)
  sink.write("(A,Q5)", "x");
#elif defined(KV_MISUSE_LAYOUT_FROM_INPUT)
  sink.write(typed, 1.0);
#else
  sink.write("(A,I4.2,A,1P,G13.6,A)", " Parameter No", 21, ":", 0.5, typed);
#endif
}
