// A text entry of several lines in a file dialog's custom area; the platform's entry
// takes line ends as they come, so it is made as the single-line one.
#pragma once

#include "WYNFileDialEditText.h"

class WYNFileDialMultilineEditText : public WYNFileDialEditText {
public:
    using WYNFileDialEditText::WYNFileDialEditText;
};
