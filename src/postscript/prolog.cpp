// The header comments and the fixed prolog of PostScript procedures that the
// primitives rely on.
#include <array>
#include <string_view>

#include "postscript/plot_writer.h"

namespace postscript {

namespace {

// The prolog records in order; the empty entry stands for the line width
// record, which is formatted from the points per inch.
constexpr auto kProlog = std::to_array<std::string_view>({
    "%%BeginProlog",
    "/inch {72 mul} bind def",
    "/Ah {moveto lineto lineto stroke} def",
    "/Ar {moveto 2 copy lineto 4 -2 roll",
    " moveto lineto lineto stroke } def",
    "/arcit {S /A2 exch def /A1 exch def /Rad exch def",
    " /Yc exch def /Xc exch def",
    " Xc Rad A1 cos mul add Yc Rad A1 sin mul add",
    " moveto newpath",
    " Xc Yc Rad A1 A2 arc stroke} def",
    "/C {/Rad exch def /Yc exch def /Xc exch def",
    " Xc Yc Rad 0 360 arc closepath",
    " } def",
    "/c0sf {closepath 0 setgray fill} def",
    "/cf {closepath fill} def",
    "/Cs {closepath stroke} def",
    "/Cln {newpath 3 1 roll",
    " moveto {lineto} repeat clip newpath",
    " } def",
    "/Cs {closepath stroke} def",
    "/Fb {newpath moveto",
    " Dx 0 rlineto 0 Dy rlineto Dx neg 0 rlineto closepath",
    " fill } def",
    "/Fbn { newpath 3 1 roll moveto {lineto} repeat",
    " closepath fill } def",
    "/Fbnc { newpath 3 1 roll moveto",
    " {lineto} repeat closepath fill } def",
    "/L /lineto load def",
    "/Lend {/Strlen exch stringwidth pop def} def",
    "/Lendi {/Strlen exch stringwidth pop 1.5 mul def} def",
    "/Lends {/Strlen exch stringwidth pop 1.1 mul def} def",
    "/Lenssd {/Strlenss exch stringwidth pop 3 mul 4 div def} def",
    "/LSM {2 copy lineto stroke moveto} def",
    "/lsm {Xp Yp lineto stroke mover} def",
    "/M /moveto load def",
    "/mover {Xp Yp moveto} def",
    "/Np {newpath} def",
    "/S /stroke load def",
    "/Sc {setrgbcolor} def",
    "/Sg {setgray} def",
    "/Setf {Curfnt exch scalefont setfont} def",
    "/SM {stroke moveto} def",
    "/sm {stroke mover} def",
    "",  // /Slw

    "/Slw0 {.24 setlinewidth} bind def",
    // Word wrapping, which no primitive calls.
    "%Line Breaking Procedure",
    // string width proc TurnLineFL: calls proc with each line of the string,
    // broken at blanks so that no line of several words is wider than width.
    "/TurnLineFL {/Tproc exch def /Twidth exch def /Ttext exch def",
    " /Tstart 0 def /Tend 0 def /Tpos 0 def",
    " {Ttext Tpos Ttext length Tpos sub getinterval ( ) search",
    " {length Tpos add /Tword exch def pop pop /Tmore true def}",
    " {length Tpos add /Tword exch def /Tmore false def} ifelse",
    " Ttext Tstart Tword Tstart sub getinterval stringwidth pop Twidth gt",
    " Tend Tstart gt and",
    " {Ttext Tstart Tend Tstart sub getinterval Tproc /Tstart Tpos def} if",
    " /Tend Tword def /Tpos Tword 1 add def",
    " Tmore not {exit} if} loop",
    " Ttext Tstart Tend Tstart sub getinterval Tproc} def",
    // size leading left right top parms: chooses the point size of the current
    // font and defines Showline, which shows one line at the left margin and
    // steps down by the leading; Lwidth is the width between the margins.
    "/parms {/Ystart exch def /Rmargin exch def /Lmargin exch def",
    " /Leading exch def /Psize exch def",
    " Curfnt Psize scalefont setfont /Lwidth Rmargin Lmargin sub def /Yline Ystart def",
    " /Showline {Lmargin Yline moveto show /Yline Yline Leading sub def} def} def",
    "/Xposd {/Xpos exch def} def",
    "/Xposjd {/Xpos exch Xpos exch Strlen mul sub def} def",
    "/xydef {/Xp Xpos def /Yp Ypos def} def",
    "%/Xypd {/Yp exch def /Xp exch def} def",
    "/Xypos0d {/Xpos0 Xpres def /Ypos0 Ypres def} def",
    "/Xyprset {dup /Xpres exch cos Strlen mul Xpos add def",
    " /Ypres exch sin Strlen mul Ypos add def} def",
    "/Xyprset0 {dup /Xpres exch cos Strlen mul Xpos0 add def",
    " /Ypres exch sin Strlen mul Ypos0 add def} def",
    "/Yposd {/Ypos exch def} def",
    "/Yposjd {/Ypos exch Ypos exch Strlen mul sub def} def",
    "/space ( ) def",
    "%%EndProlog",
    "%%Page: 1 1",
});

}  // namespace

void PlotWriter::write_header() {
  const std::tm now = clock_();
  write_record("%!PS-Adobe-3.0");
  write_record("%%Title: " +
               file_name_.substr(0, static_cast<std::size_t>(LENSTR(file_name_, kNameLength))));
  write_record("%%CreationDate: " +
               format::record("(I2.2,'/',I2.2,'/',I2.2,' ',I2.2,':',I2.2,':',I2.2)", now.tm_mon + 1,
                              now.tm_mday, now.tm_year % 100, now.tm_hour, now.tm_min, now.tm_sec));
  write_record("%%Creator: KURVEX PostScript Plotting Package");
  write_record("%%Pages: (atend)");
  write_record("%%EndComments");
  write_record(
      "%Library Creator: the Kavrel developers; KURVEX PostScript Plotting Package, "
      "pen-plotter primitives for one page");
}

void PlotWriter::write_prolog() {
  for (const std::string_view rec : kProlog) {
    if (rec.empty()) {
      write_record(format::record("('/Slw {',F7.4,' mul setlinewidth} def')", points_per_inch_));
    } else {
      write_record(rec);
    }
  }
}

}  // namespace postscript
