/*
 * Builds reports in temporary directories and compares the written HTML, or the error raised, with
 * exact expectations. Pages, sections and floats are first gathered in memory. Numbering, link
 * markup and missing resources show their effect only in writeOutput, so most tests build
 * everything and then make that one call. Table access and late page text are checked at once
 * instead.
 */
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/files/FileError.h"
#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/InterfaceDocumentation.h"
#include "tsvl/reporting/Resources.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

namespace tsvl::reporting {
namespace {

using testing::HasSubstr;
using utils::DesignError;

TEST(Report, NumbersAndLinksAcrossPages) {
    const test::TempDir dir;
    Report report(dir / "doc");
    auto& first = report.addPage("One", "one.html");
    // Two of these targets do not exist yet, which works because links are resolved on writing.
    // The last word in a marker is the label and the words before it become the link text,
    // followed by the target's number or, for a page, its title. A plain `<<` is left alone.
    first << "See <<<Page two.html>>>, <<<the table tbl:own>>> and "
          << "<<<Section deep>>>. a << b " << escapeHtml("<<<x y>>>");
    auto& table = first.addTable("Own", "tbl:own");
    table.addHeaderRow(1);
    table.cell(-1, 0).text << "<<<Figure fig>>>";
    // Asking for a cell is enough to create it and widen the table to two columns. It is then
    // written with a line break inside, unlike the untouched cells of the next row.
    table.cell(0, 1);
    table.addRow();
    table.caption() << "Like <<<Table tbl:nested>>>";
    first << "after";
    // Floats in subsections are numbered before the page's own, so this table becomes 1.1 and the
    // earlier "Own" 1.2, although "Own" is written first. Figures count separately, hence Figure
    // 1.1.
    first.addSubSection("Nested", "nested").addTable("Nested", "tbl:nested");
    // Figure content is written as it stands, so this marker must survive unresolved.
    first.addFigure("Late", "fig").content() << "<<<verbatim>>>";

    auto& second = report.addPage("Two", "two.html");
    second.addSubSection("A", "a");
    // Second page, second section, first child: "Deep" must become 2.2.1, the number that page one
    // links to.
    second.addSubSection("B", "b").addSubSection("Deep", "deep").addWaveform("Wave", "wf");
    report.writeOutput();

    EXPECT_EQ(test::readFile(dir / "doc/one.html"),
              R"(<!DOCTYPE html>
<html>
<head>
  <title>One</title>
</head>
<body>
<h1>One</h1>
See <a href="two.html">Page Two</a>, <a href="one.html#tbl:own">the table 1.2</a> and )"
              R"(<a href="two.html#deep">Section 2.2.1</a>. a << b &lt;&lt;&lt;x y&gt;&gt;&gt;)"
              R"(<div class="tbl_container"><table class="tbl" id="tbl:own">
<tr>
<th class="tbl">
<a href="one.html#fig">Figure 1.1</a></th>
<td class="tbl">
</td>
</tr>
<tr>
<td class="tbl"></td>
<td class="tbl"></td>
</tr>
</table>
<div class="caption_container">Table 1.2: Like <a href="one.html#tbl:nested">Table 1.1</a></div></div>)"
              R"(after<div class="fig_container" id="fig">
<<<verbatim>>><div class="caption_container">Figure 1.1: </div></div>)"
              R"(<header><h2 id="nested">Section 1.1: Nested</h2></header>
<div class="tbl_container"><table class="tbl" id="tbl:nested">
</table>
<div class="caption_container">Table 1.1: </div></div>
</body>
</html>
)");
    EXPECT_THAT(test::readFile(dir / "doc/two.html"), HasSubstr(R"(<h3 id="deep">Section 2.2.1: Deep</h3></header>
<div class="wf_container" id="wf">
No waveformviewer implemented!
<div class="caption_container">Waveform 2.1: )"));
}

TEST(Report, RefusesBrokenMarkup) {
    // In the third case the marker holds no space of its own, so the split falls on the space
    // after "see" and the label keeps its opening brackets. The second has no space at all and
    // fails earlier.
    const std::pair<const char*, const char*> cases[] = {
        {"<<<Table x", "markerEndPos != std::string::npos Hint: Error in report text, missing closing format >>>"},
        {"<<<>>>", "spacePos != std::string::npos"},
        {"see <<<p.html>>>", "can't find label <<<p.html"},
        {"<<<Table nowhere>>>", "can't find label nowhere"},
    };
    for (const auto& [text, error] : cases) {
        const test::TempDir dir;
        Report report(dir.path());
        report.addPage("P", "p.html") << text;
        EXPECT_ERROR(DesignError, error, report.writeOutput());
    }
}

TEST(Report, RefusesLateTextAndCellsOutsideATable) {
    Report report("");
    auto& page = report.addPage("P", "p.html");
    auto& table = page.addTable("T", "t");
    // Negative indices count from the end, and the table still has no rows, so even the last one
    // is refused.
    EXPECT_ERROR(DesignError, "-row <= (int)m_numRows", table.cell(-1, 0));
    // Writing grows the table to 3 rows and 4 columns, which makes (-1, -1) this same cell. Below,
    // row -3 is therefore still valid but column -5 is not.
    table.cell(2, 3).text << "corner";
    EXPECT_EQ(std::as_const(table).cell(-1, -1).text.str(), "corner");
    EXPECT_ERROR(DesignError, "-col <= (int)m_numCols", table.cell(-3, -5));
    // Const access does not create cells: (0, 0) lies within the table but was never touched.
    EXPECT_ERROR(DesignError, "it != m_cells.end()", std::as_const(table).cell(0, 0));

    page.addSubSection("S", "s");
    EXPECT_ERROR(utils::InternalError, "m_subSections.empty()", page << "late");
}

TEST(Report, NamesWhatItCannotWrite) {
    for (const std::string file : {"p.html", "css/interfaceDocu.css"}) {
        const test::TempDir dir;
        create_directory(dir / "css");
        // On Linux, writes to /dev/full fail for lack of space, so the linked output can be opened
        // but not completed. The css directory must exist before a link can be placed in it.
        std::filesystem::create_symlink("/dev/full", dir / file);
        Report report(dir.path());
        report.addPage("P", "p.html");
        report.addResource("css/interfaceDocu.css");
        EXPECT_ERROR(std::runtime_error, file, report.writeOutput());
    }
    {
        // A page that cannot be written is a file error like any other file's, and tells nothing of this code.
        const test::TempDir dir;
        std::filesystem::create_symlink("/dev/full", dir / "p.html");
        Report report(dir.path());
        report.addPage("P", "p.html");
        EXPECT_ERROR(utils::FileError,
                     "cannot write '" + (dir / "p.html").string() + "' in full: No space left on device",
                     report.writeOutput());
    }

    const test::TempDir dir;
    Report report(dir.path());
    // Resources are found by their exact path, so the leading "./" makes a name unknown that is
    // accepted without it above.
    report.addResource("./css/interfaceDocu.css");
    EXPECT_ERROR(DesignError, "resource not found: ./css/interfaceDocu.css", report.writeOutput());
}

TEST(InterfaceDocumentation, ListsSectionsAndFloatsAndWritesItsAssets) {
    const test::TempDir dir;
    InterfaceDocumentation doc(dir.path());
    doc.addMainPage("Core");
    auto& page = doc.addPage("Deep", "deep.html");
    page.addTable("Own", "own");
    // The main page is number 1, so these four levels under the second page end in 2.1.1.1.1.
    page.addSubSection("1", "l1").addSubSection("2", "l2").addSubSection("3", "l3").addSubSection("4", "l4").addTable(
        "Nested", "nested");
    doc.writeOutput();

    const auto index = test::readFile(dir / "index.html");
    const auto deep = test::readFile(dir / "deep.html");
    EXPECT_THAT(index, HasSubstr(R"(<a href="deep.html#l4">2.1.1.1.1: 4</a></li>)"));
    EXPECT_THAT(deep, HasSubstr(R"(<a href="deep.html#l3">2.1.1.1: 3</a></li>)"));
    EXPECT_THAT(index, HasSubstr(R"(<li class="lof_page">Deep: Deep<ul>
<li class="lof_float"><a href="deep.html#nested">2.1: Nested</a></li>
<li class="lof_float"><a href="deep.html#own">2.2: Own</a></li>
</ul></li>)"));

    size_t numWritten = 0;
    // Checking existence first keeps readFile from being called for resources that were not
    // written. A resource counts only if its bytes match, and just 23 of the 35 embedded ones are
    // expected.
    for (const auto& [path, bytes] : embeddedResources())
        numWritten += exists(dir / path) && test::readFile(dir / path) == bytes;
    EXPECT_EQ(embeddedResources().size(), 35u);
    EXPECT_EQ(numWritten, 23u);
    EXPECT_THAT(test::readFile(dir / "extern/assets/js/jquery.min.js"), testing::StartsWith("/*! jQuery v3.4.1"));
}

} // namespace
} // namespace tsvl::reporting
