// Fuzz target: a description file and two sets made from the input (SetReportInput.h),
// reported by the fast set report and by the plain one: the two must agree.

#include "FuzzTarget.h"
#include "SetReportInput.h"

#include "records/PlainSetReport.h"
#include "records/SetReport.h"
#include "support/CompareReports.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const exercise::SetReportInput input(std::string(reinterpret_cast<const char*>(data), size));
    const std::string& folder = exercise::PrivateFolder();
    const std::string dsc = folder + "/report.dsc";
    const std::string trn = folder + "/report.trn";
    const std::string exp = folder + "/report.exp";
    test::WriteFileBytes(dsc, input.dsc);
    test::WriteFileBytes(trn, input.trn);
    test::WriteFileBytes(exp, input.exp);

    SetReport fast;
    SetReport plain;
    const SetReportResult fastResult = MakeSetReport(dsc, trn, exp, input.limit, fast);
    const SetReportResult plainResult = MakePlainSetReport(dsc, trn, exp, input.limit, plain);
    if (fastResult.outcome != plainResult.outcome)
        exercise::Report({"the fast and the plain set report end differently"});
    else if (fastResult.Done())
        if (const std::string difference = test::ReportDifference(fast, plain); !difference.empty())
            exercise::Report({"the fast set report differs from the plain one: " + difference});
    return 0;
}
