// Sending a report to the operator: the "report" record with the text
// encrypted to the operator's handle, signed, and paid for with the report
// fee. The Report window shows the texts; the payment runs on a worker.
#pragma once

#include <string>

#include "arcade/record_writer.h"
#include "base/result.h"

namespace arcade {

inline constexpr const char* kReportTitle = "Report";
inline constexpr const char* kReportEncryptFailed = "Could not encrypt the report.";
inline constexpr const char* kReportSignFailed = "Could not sign the report.";
inline constexpr const char* kReportSending = "Sending report in Satchel...";
inline constexpr const char* kReportSent = "Report sent. ";

// The record of a report by `writer` (`text`: trimmed UTF-8, at most 2000
// bytes), its text encrypted to the operator and signed: the compact record to
// pay for, or the message box text. Nothing is paid here: the fee is
// PayReportFee's.
base::Result<std::string> EncryptAndSignReport(const std::string& text, const RecordWriter& writer);

}  // namespace arcade
