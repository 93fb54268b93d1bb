#include "jobs/job_context.h"

#include "jobs/options.h"

namespace kestrome::jobs {

std::string CommandLineText(const JobMessage& message, const std::string& program) {
    if (message.Kind == MessageKind::Usage) return UsageErrorText(message.Text, program);
    std::string text = message.File.empty() ? program : message.File;
    if (message.Fid)
        text += ':' + message.Layer + ':' + std::to_string(*message.Fid);
    else if (message.Line != 0)
        text += ':' + std::to_string(message.Line);
    text += ": ";
    if (message.Kind == MessageKind::Warning) text += "warning: ";
    text += message.Text;
    text += '\n';
    return text;
}

}  // namespace kestrome::jobs
