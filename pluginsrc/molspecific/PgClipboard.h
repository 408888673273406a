// The clipboard's molecules, pictures and the outside sketcher.
#pragma once

#include <string>

// The MOL text of the clipboard's "MDLCT" data; empty when there is none.
std::string SDstringFromClipBoard();
