#include "Alerts.h"

#include "AlertWindow.h"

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
    return text ? std::string(reinterpret_cast<const char*>(text) + 1, text[0]) : std::string();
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
        record.cancelButton = param->cancelButton > 0 && param->cancelText ? param->cancelButton : 0;
        if (param->defaultText)
            record.okText = FromPascal(param->defaultText);
        record.cancelText = FromPascal(param->cancelText);
        record.otherText = FromPascal(param->otherText);
    }
    if (record.okText.empty())
        record.okText = "OK";

    AlertDesk& desk = Desk();
    std::function<SInt16(const macsim::AlertRecord&)> handler;
    bool windows;
    {
        std::lock_guard<std::mutex> lock(desk.mutex);
        windows = desk.windows;
        desk.shown.push_back(record);
        if (!desk.answers.empty()) {
            *outItemHit = desk.answers.front();
            desk.answers.pop_front();
            return noErr;
        }
        handler = desk.handler;
    }
    // The handler and the window run modal loops of their own, so both go without the lock.
    if (handler)
        *outItemHit = handler(record);
    else
        *outItemHit = windows ? macsim::RunAlertWindow(record) : record.defaultButton;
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
    Desk().answers.clear();
    Desk().shown.clear();
}

}  // namespace macsim
