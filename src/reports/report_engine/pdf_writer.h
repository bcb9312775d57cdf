#pragma once

#include "reports/report_engine/report_document.h"

#include <QString>

namespace report {

// Writes the document as a PDF file of A4 pages in its orientation, drawn as the
// painter draws them (report_painter.h: the same text placement, lines and boxes).
//
// Texts go as whole lines of glyphs (one text operator per shaped run, with the
// kerning the layout shaped), their fonts embedded once each as subsets with a map
// back to the text, so the PDF can be searched and its text copied. Pages are laid
// out, written and compressed on worker threads, a few pages ahead of the file,
// which takes them in order: only those few pages are held at a time. `title` goes
// into the document's information (Title). False when the file cannot be written
// (also where no font at all is installed that its texts could be drawn in);
// what laying out a page throws is thrown here, the file left unfinished. A document
// whose rows are still coming (Report::prepareAsRowsCome) is written as its pages
// become known, until its last; RowsLost is thrown when its rows stop coming.
bool writePdf(const Document& document, const QString& path, const QString& title = {});

// How many pages are laid out and written at once (the threads used); 0 for one per
// processor core, at most 8.
void setPdfThreads(int threads);

}  // namespace report
