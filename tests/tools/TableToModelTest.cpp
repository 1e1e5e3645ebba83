// The road from a table of measurements to the files a learner reads, as a user walks
// it with the installed programs: a set made from the table, more rows imported, the
// set checked, and the training set exported as numbers and as names.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using test::FileBytes;
using test::Quote;
using test::Shell;
using test::TempFolder;
using test::WriteFileBytes;

class TableToModel : public ::testing::Test {
protected:
    TempFolder folder;

    void SetUp() override {
        // As pandas writes a data frame: the row index first, without a name.
        WriteFileBytes(folder.PathOf("measurements.csv"), ",length,width,coated,label\n"
                                                          "0,10.2,0.50,yes,good\n"
                                                          "1,11.7,0.61,no,bad\n"
                                                          "2,14.9,0.55,yes,good\n"
                                                          "3,12.3,0.72,no,bad\n");
        WriteFileBytes(folder.PathOf("new.csv"), "length,width,coated\n"
                                                 "13.1,0.53,yes\n"
                                                 "10.4,NA,no\n");
    }

    // A command line as typed in the folder; its exit status, and its standard output
    // and error together.
    std::pair<int, std::string> Type(const std::string& line) const {
        return Shell("cd " + Quote(folder.Path().string()) + " && " + line + " 2>&1");
    }

    void MakeSet() const {
        const auto [defined, told] =
            Type(Quote(QUILLET_IMPORT_EXECUTABLE) +
                 " --define --subranges 5 --positive good parts.dsc measurements.csv");
        ASSERT_EQ(defined, 0) << told;
        EXPECT_EQ(told, "3 parameters defined in parts.dsc\n"
                        "quillet-import: measurements.csv: note: column 1 has no name: it is "
                        "taken for the row index pandas writes (0, 1, 2, ...) and left out\n"
                        "4 descriptions imported into parts.trn\n");
        const auto [imported, more] = Type(Quote(QUILLET_IMPORT_EXECUTABLE) + " parts.dsc new.csv");
        ASSERT_EQ(imported, 0) << more;
        EXPECT_EQ(more, "2 descriptions imported into parts.exp\n");
    }
};

TEST_F(TableToModel, DefineImportCheckAndExportNumbers) {
    ASSERT_NO_FATAL_FAILURE(MakeSet());

    const auto [checked, report] = Type(Quote(QUILLET_CHECK_EXECUTABLE) + " --brief parts.dsc");
    EXPECT_EQ(checked, 0) << report;
    EXPECT_NE(report.find("  training set parts.trn: 4 descriptions: 2 positive, 2 negative, 0 "
                          "with neither (damaged)\n"),
              std::string::npos)
        << report;
    // Each value given, with how many of each class give it: coated separates them.
    EXPECT_NE(report.find("  02 coated                     4         2         2            2\n"
                          "     YES                        2         2         0            1\n"
                          "     NO                         2         0         2            1\n"),
              std::string::npos)
        << report;

    const auto [exported, csv] =
        Type(Quote(QUILLET_EXPORT_EXECUTABLE) + " --numeric parts.dsc parts.trn");
    EXPECT_EQ(exported, 0) << csv;
    EXPECT_EQ(csv, "length,width,coated,assessment\r\n"
                   "10.675,0.5225,YES,positive\r\n"
                   "11.625,0.6125,NO,negative\r\n"
                   "14.475,0.5675,YES,positive\r\n"
                   "12.575,0.7025,NO,negative\r\n");
    const auto [recognised, rows] =
        Type(Quote(QUILLET_EXPORT_EXECUTABLE) + " --numeric parts.dsc parts.exp");
    EXPECT_EQ(recognised, 0) << rows;
    EXPECT_EQ(rows, "length,width,coated\r\n"
                    "13.525,0.5225,YES\r\n"
                    "10.675,,NO\r\n");
}

// What a learner reads: SciPy's reader of the attribute-relation format takes both
// forms, with numeric attributes only where --numeric asked for them and the class as
// the last, nominal attribute.
TEST_F(TableToModel, LearnersReadBothAttributeRelationFiles) {
    const std::string python = QUILLET_PYTHON;
    if (Shell(Quote(python) + " -c 'import scipy.io.arff' 2>/dev/null").first != 0)
        GTEST_SKIP() << "SciPy is not importable by " << python
                     << "; scripts/setup.sh test installs it";
    ASSERT_NO_FATAL_FAILURE(MakeSet());
    const std::string exportTo = Quote(QUILLET_EXPORT_EXECUTABLE) + " --format arff -o ";
    ASSERT_EQ(Type(exportTo + "numbers.arff --numeric parts.dsc parts.trn").first, 0);
    ASSERT_EQ(Type(exportTo + "names.arff parts.dsc parts.trn").first, 0);
    ASSERT_EQ(Type(exportTo + "new.arff --numeric parts.dsc parts.exp").first, 0);

    const std::string script = "import sys\n"
                               "from scipy.io import arff\n"
                               "data, meta = arff.loadarff(sys.argv[1])\n"
                               "for name in meta.names():\n"
                               "    kind, values = meta[name]\n"
                               "    print(name, kind, values if values is not None else '')\n"
                               "print(len(data), 'rows')\n"
                               "print(data[0])\n";
    auto load = [&](const std::string& file) {
        return Type(Quote(python) + " -c " + Quote(script) + " " + file);
    };
    const auto [numbersStatus, numbers] = load("numbers.arff");
    EXPECT_EQ(numbersStatus, 0) << numbers;
    EXPECT_EQ(numbers, "length numeric \n"
                       "width numeric \n"
                       "coated nominal ('YES', 'NO')\n"
                       "assessment nominal ('positive', 'negative')\n"
                       "4 rows\n"
                       "(10.675, 0.5225, b'YES', b'positive')\n");
    const auto [namesStatus, names] = load("names.arff");
    EXPECT_EQ(namesStatus, 0) << names;
    EXPECT_NE(names.find("length nominal ('[10.20, 11.15)', '[11.15, 12.10)', '[12.10, 13.05)', "
                         "'[13.05, 14.00)', '[14.00, 14.95)')\n"),
              std::string::npos)
        << names;
    EXPECT_NE(names.find("assessment nominal ('positive', 'negative')\n4 rows\n"),
              std::string::npos)
        << names;
    // The recognition set's file has the same attributes, its class unknown.
    const auto [newStatus, recognition] = load("new.arff");
    EXPECT_EQ(newStatus, 0) << recognition;
    EXPECT_EQ(recognition.substr(0, recognition.find("2 rows")),
              numbers.substr(0, numbers.find("4 rows")));
    EXPECT_NE(recognition.find("(13.525, 0.5225, b'YES', b'?')"), std::string::npos) << recognition;
}

} // namespace
} // namespace quillet
