// The clipboard's molecules, pictures and the outside sketcher.  The
// commands' entry points (Pg_PasteObject, Pg_CopyPicture, ObjEdit) are
// declared with the hooks (molspecific/PgHooks.h).
#pragma once

#include <string>

class QByteArray;

// The MOL text of the clipboard's "MDLCT" data (or of a MOL file offered as
// "chemical/x-mdl-molfile"), also written to the log view after "from
// clipboard: "; empty, with the trace line "Cannot read from clipboard",
// when there is none.
std::string SDstringFromClipBoard();
// "MDLCT" data as MOL text: the lines as their length bytes give them, or,
// when those do not add up to the data, by turning every byte below 32, "E"
// or apostrophe but the last six into a line end.
std::string MolTextFromMdlct(const QByteArray& data);
