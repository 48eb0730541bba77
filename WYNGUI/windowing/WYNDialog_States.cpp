// Remembered placement and tab selections of dialogs, in small typed-stream files under
// the module folder's "Environment\".
//
//   DlgPosStates.prv   {String identifier, Int x, Int y}        one record per identifier
//   DlgSizeStates.prv  {String identifier, Int width, Int height}
//   TabStates.prv      {String identifier, Int control id, Int selected tab}
//   ListStates.prv     {String identifier, Int control id, Int n, n × Int}, rewritten whole
//
// Each file is the header byte, then records up to the end; a record is rewritten in
// place, so a file only grows by identifiers (and tab controls) seen for the first time.
#include "WYNDialog.h"

#include "../controls/WYNControl.h"
#include "WYNApplication.h"
#include "WYNApplicationStatics.h"
#include "WYNFile.h"
#include "WYNStream.h"
#include "WYNSystemInfo.h"

#include <algorithm>
#include <map>

namespace {

WYNString StatePath(const WYNString& name)
{
    return pWYNApplication ? pWYNApplication->GetModuleFolder() + name : name;
}

// A negative file handle means the stream did not open.
bool Opened(WYNStream& s) { return s.GetFileHandle() >= 0; }

// Opens a state file for reading and writing, creating "Environment\" and the file on
// first use.
bool OpenForUpdate(WYNStream& s, const WYNString& name)
{
    if (!pWYNApplication)
        return false;
    // The folder is made before the stream opens, since the file inside it may not exist yet.
    WYNCreateDirectory(pWYNApplication->GetModuleFolder() + WYNString("Environment"));
    s.Init(eStreamFileAppendHeader, StatePath(name), WYNStream::kHeaderBigEndian);
    return Opened(s);
}

}  // namespace

// Scans records from the start, stopping at the first match or at the first record that does not
// read whole. On false, a and b are left untouched.
bool ReadFromFile(const WYNString& name, const WYNString& identifier, int& a, int& b)
{
    WYNStream s;
    s.Init(eStreamFileReadHeader, StatePath(name), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return false;
    // Skips the one header byte before the first record.
    s.Seek(1, eSeekBegin);
    std::u16string id;
    int32_t x = 0, y = 0;
    while (s.ReadString(id) && s.ReadInt(x) && s.ReadInt(y))
        if (id == static_cast<const WCHAR*>(identifier)) {
            a = x;
            b = y;
            return true;
        }
    return false;
}

void WriteToFile(const WYNString& name, const WYNString& identifier, int a, int b)
{
    WYNStream s;
    if (!OpenForUpdate(s, name))
        return;
    s.Seek(1, eSeekBegin);
    std::u16string id;
    int32_t x = 0, y = 0;
    for (;;) {
        const int64_t start = s.Tell();
        if (!s.ReadString(id))
            break;
        const int64_t values = s.Tell();
        if (!s.ReadInt(x) || !s.ReadInt(y)) {
            s.Seek(start, eSeekBegin);  // a cut record is written over
            break;
        }
        if (id == static_cast<const WCHAR*>(identifier)) {
            // Only the two ints are overwritten and the string stays, so the record keeps its
            // length and later records keep their offsets.
            s.Seek(values, eSeekBegin);
            s.WriteInt(a);
            s.WriteInt(b);
            s.CloseFile();
            return;
        }
    }
    // An identifier that was not found gets a whole new record at the end.
    s.Seek(0, eSeekEnd);
    s.WriteString(identifier);
    s.WriteInt(a);
    s.WriteInt(b);
    s.CloseFile();
}

WYNString WYNDialog::GetDialogIdentifier() const
{
    // Records are keyed by resource id, so every instance of one dialog shares them: id 1234 gives
    // "Dialog1234".
    return WYNString(("Dialog" + std::to_string(m_nDialogResourceID)).c_str());
}

WYNSize WYNDialog::GetSizeToRestore() const
{
    int w = 0, h = 0;
    if (ReadFromFile(SizeStatesFileName, GetDialogIdentifier(), w, h))
        return WYNSize(w, h);
    return m_rectWindow.Size();
}

int WYNDialog::OpenInstances(const WYNString& identifier)
{
    // Uses find rather than [], so asking does not add a zero entry.
    auto it = openDialogsCounters.find(identifier);
    return it == openDialogsCounters.end() ? 0 : it->second;
}

void WYNDialog::SetupWindow()
{
    WYNSize s = m_rectWindow.Size();
    bool reset = false;
    if (m_hWnd && (m_nFlags & kResizable)) {
        s = GetSizeToRestore();
        reset = true;
    }
    // Centres the chosen size on the old rectangle: (100, 100, 500, 400) with size 200 × 100 gives
    // (200, 200).
    WYNPoint p((m_rectWindow.left + m_rectWindow.right) / 2 - s.cx / 2, (m_rectWindow.top + m_rectWindow.bottom) / 2 - s.cy / 2);
    const WYNString identifier = GetDialogIdentifier();
    // Marks this instance so that SavePlacement takes it off the count just once.
    m_bCountedOpen = 1;
    // Only the first open instance of a resource takes the recorded position; later ones stay
    // centred.
    if (++openDialogsCounters[identifier] == 1) {
        int x = 0, y = 0;
        if (ReadFromFile(PosStatesFileName, identifier, x, y)) {
            p = WYNPoint(x, y);
            reset = true;
        }
    }
    // Keeping the dialog on the display matters only when it is placed anew: a centred
    // dialog larger than the display stays where its record put it.
    ComputeIdealPosition(&p, s);
    // The window moves only when a size or a position was restored.
    if (reset)
        SetWindowPos(nullptr, p.x, p.y, s.cx, s.cy, 0x4, true);
}

bool WYNDialog::ComputeIdealPosition(WYNPoint* p, const WYNSize& s)
{
    // Applies only to centred or relative dialogs, and returns whether the point moved.
    if (!(m_nFlags & (kCentred | kRelative)))
        return false;
    const WYNPoint before = *p;
    const int W = GetSystemMetrics(1), H = GetSystemMetrics(2);
    // Right and bottom are pulled in first, then left and top are held at 0. With W 1024: x 900
    // and width 300 give 724; width 1200 gives -176, then 0.
    if (p->x + s.cx > W)
        p->x = W - s.cx;
    if (p->y + s.cy > H)
        p->y = H - s.cy;
    p->x = std::max(p->x, 0);
    p->y = std::max(p->y, 0);
    return *p != before;
}

void WYNDialog::SavePlacement()
{
    const WYNString identifier = GetDialogIdentifier();
    // Only an instance that counted itself open counts itself closed.
    if (m_bCountedOpen) {
        m_bCountedOpen = 0;
        auto it = openDialogsCounters.find(identifier);
        if (it != openDialogsCounters.end() && it->second > 0)
            --it->second;
    }
    // The position is written on every call; the size only for resizable dialogs that have a
    // window.
    WriteToFile(PosStatesFileName, identifier, m_rectWindow.left, m_rectWindow.top);
    if (m_hWnd && (m_nFlags & kResizable)) {
        const WYNSize s = GetSizeToRecord();
        WriteToFile(SizeStatesFileName, identifier, s.cx, s.cy);
    }
}

void WYNDialog::SaveTabStates()
{
    std::map<int, int> tabs;
    for (WYNControl* c : m_aControls)
        if (c->IsTabControl())
            tabs[c->GetControlID()] = c->GetSelectedTab();
    // Keyed by control id, one selected tab each. With no tab control, the file is not opened.
    if (tabs.empty())
        return;
    WYNStream s;
    if (!OpenForUpdate(s, TabStatesFileName))
        return;
    const WYNString identifier = GetDialogIdentifier();
    s.Seek(1, eSeekBegin);
    std::u16string id;
    int32_t control = 0, tab = 0;
    for (;;) {
        const int64_t start = s.Tell();
        if (!s.ReadString(id) || !s.ReadInt(control)) {
            s.Seek(start, eSeekBegin);
            break;
        }
        const int64_t value = s.Tell();
        if (!s.ReadInt(tab)) {
            s.Seek(start, eSeekBegin);
            break;
        }
        auto it = tabs.find(control);
        // A matching record is rewritten in place and its entry set to -1 as done, so only the
        // first record per control is updated and the append skips it. A selected tab of -1 is
        // never appended.
        if (id == static_cast<const WCHAR*>(identifier) && it != tabs.end() && it->second != -1) {
            s.Seek(value, eSeekBegin);
            s.WriteInt(it->second);
            it->second = -1;
        }
    }
    s.Seek(0, eSeekEnd);
    for (const auto& [control_, tab_] : tabs)
        if (tab_ != -1) {
            s.WriteString(identifier);
            s.WriteInt(control_);
            s.WriteInt(tab_);
        }
    s.CloseFile();
}

void WYNDialog::RestoreTabStates()
{
    WYNStream s;
    s.Init(eStreamFileReadHeader, StatePath(TabStatesFileName), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return;
    s.Seek(1, eSeekBegin);
    const WYNString identifier = GetDialogIdentifier();
    std::u16string id;
    int32_t control = 0, tab = 0;
    while (s.ReadString(id) && s.ReadInt(control) && s.ReadInt(tab)) {
        if (id != static_cast<const WCHAR*>(identifier))
            continue;
        WYNControl* c = GetControlFromID(control);
        // Skips records for missing controls, non-tab controls and tabs out of range.
        if (!c || !c->IsTabControl() || tab < 0 || tab >= c->GetTabCount())
            continue;
        const int visible = c->GetVisibleTabCount();
        // The tab is selected only if showing it changed nothing, that is, it was already visible;
        // a tab that was hidden is hidden again.
        c->ShowTab(tab, true);
        if (c->GetVisibleTabCount() == visible)
            c->SelectTab(tab);
        else
            c->ShowTab(tab, false);
    }
}

std::map<WYNListID, std::vector<int>> ReadListData()
{
    std::map<WYNListID, std::vector<int>> data;
    WYNStream s;
    s.Init(eStreamFileReadHeader, StatePath(ListStatesFileName), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return data;
    s.Seek(1, eSeekBegin);
    std::u16string id;
    int32_t control = 0, n = 0;
    while (s.ReadString(id) && s.ReadInt(control) && s.ReadInt(n)) {
        // Each value takes at least four bytes: a count beyond what is left is damage.
        const int64_t left = s.BytesLeft();
        // With 40 bytes left, a count of 11 exceeds 40 / 4 = 10 and ends the reading. When
        // BytesLeft is negative, only the sign of n is checked.
        if (n < 0 || (left >= 0 && int64_t(n) > left / 4))
            break;
        std::vector<int> values(static_cast<size_t>(n));
        bool whole = true;
        for (int32_t i = 0; i < n && whole; ++i) {
            int32_t v = 0;
            whole = s.ReadInt(v);
            values[size_t(i)] = v;
        }
        if (!whole)
            break;
        // A later record with the same identifier and control id replaces an earlier one.
        data[WYNListID{WYNString(id.c_str()), control}] = values;
    }
    return data;
}

void WriteListData(const std::map<WYNListID, std::vector<int>>& data)
{
    if (!pWYNApplication)
        return;
    WYNCreateDirectory(pWYNApplication->GetModuleFolder() + WYNString("Environment"));
    WYNStream s;
    // The file is written anew with every record in data, other dialogs' included, which is why
    // saving reads the file first.
    s.Init(eStreamFileWriteHeader, StatePath(ListStatesFileName), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return;
    for (const auto& [key, values] : data) {
        s.WriteString(key.identifier);
        s.WriteInt(key.controlID);
        s.WriteInt(int32_t(values.size()));
        for (int v : values)
            s.WriteInt(v);
    }
    s.CloseFile();
}

void WYNDialog::SaveListStates()
{
    std::map<WYNListID, std::vector<int>> data;
    bool read = false;
    const WYNString identifier = GetDialogIdentifier();
    for (WYNControl* c : m_aControls) {
        std::vector<int> state;
        if (!c->GetListState(state))
            continue;
        // The file is read once, and only when some control has list state; otherwise it is
        // neither read nor written.
        if (!read) {
            data = ReadListData();
            read = true;
        }
        data[WYNListID{identifier, c->GetControlID()}] = state;
    }
    if (read)
        WriteListData(data);
}

void WYNDialog::RestoreListStates()
{
    std::map<WYNListID, std::vector<int>> data;
    bool read = false;
    const WYNString identifier = GetDialogIdentifier();
    for (WYNControl* c : m_aControls) {
        std::vector<int> probe;
        if (!c->GetListState(probe))
            continue;
        if (!read) {
            data = ReadListData();
            read = true;
        }
        auto it = data.find(WYNListID{identifier, c->GetControlID()});
        // A control without a record is given an empty list.
        c->SetListState(it == data.end() ? std::vector<int>() : it->second);
    }
}
