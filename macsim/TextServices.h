// Text Services: the documents an input method types into, and inline input. Headless there
// is no input method; the test API composes text as one would, sending "update active
// input area" events to the application with the text, its fixed (confirmed) length and
// its highlight ranges.
#pragma once

#include "CarbonEvents.h"
#include "Regions.h"
#include "Windows.h"

#include <string>
#include <vector>

typedef struct OpaqueTSMDocumentID* TSMDocumentID;
typedef OSType InterfaceTypeList[1];
constexpr OSType kUnicodeDocument = MacFourCC("udoc");
constexpr OSType kTextService = MacFourCC("tsvc");

// Highlight kinds of a range of composed text.
enum : SInt16 {
    kCaretPosition = 1,
    kRawText = 2,
    kSelectedRawText = 3,
    kConvertedText = 4,
    kSelectedConvertedText = 5,
};

// One range of the kEventParamTextInputSendHiliteRng parameter. The parameter is a 16-bit
// count followed by the ranges, each a 32-bit start and end (byte offsets into the UTF-16
// text) and a 16-bit highlight kind, packed in host byte order: 2 + 10 x count bytes.
struct TextRange {
    SInt32 fStart;
    SInt32 fEnd;
    SInt16 fHiliteStyle;
};

enum : OSErr { tsmInvalidDocIDErr = -2507, tsmDocNotActiveErr = -2509 };

OSErr NewTSMDocument(SInt16 numOfInterface, InterfaceTypeList supportedInterfaceTypes, TSMDocumentID* idocID,
                     void* refcon);
OSErr DeleteTSMDocument(TSMDocumentID idocID);
OSErr ActivateTSMDocument(TSMDocumentID idocID);
OSErr DeactivateTSMDocument(TSMDocumentID idocID);
// Whether composed text shows in a bottom-line window (true) or inline; null: every document.
OSErr UseInputWindow(TSMDocumentID idocID, Boolean useWindow);
// The window and region (window coordinates) where the document shows inline input.
OSStatus TSMSetInlineInputRegion(TSMDocumentID idocID, WindowRef window, RgnHandle region);

namespace macsim {

class TextServices {
public:
    // Posts an "update active input area" event for the active document: the composed text,
    // how many of its UTF-16 units are fixed, and its highlight ranges (in units). A fixed
    // length equal to the text's confirms it; an empty text cancels the composition.
    static void Compose(const std::u16string& text, UInt32 fixedUnits, const std::vector<TextRange>& unitRanges);

    // What the application set up, for tests.
    static TSMDocumentID ActiveDocument();
    static void* DocumentRefCon(TSMDocumentID idocID);
    static bool UsesInputWindow(TSMDocumentID idocID);
    static WindowRef InlineInputWindow(TSMDocumentID idocID);

    // Deletes every document (between tests).
    static void Reset();
};

}  // namespace macsim
