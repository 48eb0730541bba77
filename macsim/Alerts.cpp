/*
 * Answers StandardAlert calls from one process-wide desk. Each call is recorded first. It is then
 * answered by the oldest queued answer, else by the installed handler, else by an alert window, or
 * with its default button when windows are turned off. The desk's mutex guards the answers, the
 * handler, the records and the windows flag, and both the handler and the window run after that
 * lock is released.
 */
#include "Alerts.h"

#include "AlertWindow.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

struct AlertDesk {
    std::mutex mutex;
    std::deque<SInt16> answers;
    std::function<SInt16(const macsim::AlertRecord&)> handler;
    std::vector<macsim::AlertRecord> shown;
    bool windows = true;
};

AlertDesk& Desk()
{
    static AlertDesk desk;
    return desk;
}

std::string FromPascal(ConstStr255Param text)
{
    // The first byte is the length, and a null string gives an empty one.
    return text ? std::string(reinterpret_cast<const char*>(text) + 1, text[0]) : std::string();
}

// A stop alert reports a failure; its whole text goes to standard error as well, so that a
// run's log says why it failed, whether or not anybody answers the alert.
void ReportStop(const macsim::AlertRecord& record)
{
    if (record.type != kAlertStopAlert)
        return;
    // With both texts present, the message is quoted and followed by the explanation; otherwise
    // whichever one exists is printed.
    if (!record.message.empty() && !record.explanation.empty())
        std::fprintf(stderr, "macsim: the alert \"%s\" says: %s\n", record.message.c_str(),
                     record.explanation.c_str());
    else
        std::fprintf(stderr, "macsim: an alert says: %s\n", (record.message + record.explanation).c_str());
    std::fflush(stderr);
}

}  // namespace

OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit)
{
    if (!outItemHit) return paramErr;
    macsim::AlertRecord record;
    record.type = type;
    record.message = FromPascal(error);
    record.explanation = FromPascal(explanation);
    if (param) {
        if (param->defaultButton > 0)
            record.defaultButton = param->defaultButton;
        // A cancel number without cancel text is dropped, so the record never names a cancel
        // button that has no label.
        record.cancelButton = param->cancelButton > 0 && param->cancelText ? param->cancelButton : 0;
        if (param->defaultText)
            record.okText = FromPascal(param->defaultText);
        record.cancelText = FromPascal(param->cancelText);
        record.otherText = FromPascal(param->otherText);
    }
    // An empty default text, whether given or left out, falls back to OK, so the OK button always
    // has a label.
    if (record.okText.empty())
        record.okText = "OK";

    AlertDesk& desk = Desk();
    std::function<SInt16(const macsim::AlertRecord&)> handler;
    bool windows;
    {
        std::lock_guard<std::mutex> lock(desk.mutex);
        windows = desk.windows;
        // Recorded before any answer is chosen, so RecordedAlerts also lists alerts answered from
        // the queue.
        desk.shown.push_back(record);
        if (!desk.answers.empty()) {
            *outItemHit = desk.answers.front();
            desk.answers.pop_front();
            return noErr;
        }
        handler = desk.handler;
    }
    // With neither a handler nor windows, the alert is answered unseen and nothing is printed to
    // standard error.
    if (!handler && !windows) {
        *outItemHit = record.defaultButton;
        return noErr;
    }
    ReportStop(record);
    // The handler and the window run modal loops of their own, so both go without the lock.
    *outItemHit = handler ? handler(record) : macsim::RunAlertWindow(record);
    return noErr;
}

namespace macsim {

void QueueAlertAnswer(SInt16 item)
{
    std::lock_guard<std::mutex> lock(Desk().mutex);
    Desk().answers.push_back(item);
}

void SetAlertHandler(std::function<SInt16(const AlertRecord&)> handler)
{
    std::lock_guard<std::mutex> lock(Desk().mutex);
    Desk().handler = std::move(handler);
}

void SetAlertsShown(bool shown)
{
    std::lock_guard<std::mutex> lock(Desk().mutex);
    Desk().windows = shown;
}

std::vector<AlertRecord> RecordedAlerts()
{
    std::lock_guard<std::mutex> lock(Desk().mutex);
    return Desk().shown;
}

void ClearAlerts()
{
    std::lock_guard<std::mutex> lock(Desk().mutex);
    // Only answers and records are cleared; the handler and the windows flag stay as they were.
    Desk().answers.clear();
    Desk().shown.clear();
}

}  // namespace macsim
