#include "Alerts.h"

#include <deque>
#include <mutex>

namespace {

struct AlertDesk {
    std::mutex mutex;
    std::deque<SInt16> answers;
    std::function<SInt16(const macsim::AlertRecord&)> handler;
    std::vector<macsim::AlertRecord> shown;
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
    if (param && param->defaultButton > 0) record.defaultButton = param->defaultButton;

    AlertDesk& desk = Desk();
    std::function<SInt16(const macsim::AlertRecord&)> handler;
    {
        std::lock_guard<std::mutex> lock(desk.mutex);
        desk.shown.push_back(record);
        if (!desk.answers.empty()) {
            *outItemHit = desk.answers.front();
            desk.answers.pop_front();
            return noErr;
        }
        handler = desk.handler;
    }
    // The handler may run a modal loop of its own, so it is called without the lock.
    *outItemHit = handler ? handler(record) : record.defaultButton;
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
