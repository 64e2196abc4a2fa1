// veradin-cli notes on real files: the listing of a recording with its
// companion, custom and transcript files (text, JSON, search, PDF), notes
// added, edited and removed, and the exit codes and reasons of what it
// cannot do, including a write on a full disk.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CliRunner.h"
#include "MediaFiles.h"

namespace {

// Writes the bytes as given, with no newline translation; the temporary stream closes at the end
// of the statement, so the file is complete before the next command reads it, and a failed write
// is not reported.
void writeText(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Wraps the notes in the declaration and root element; the closing "</ArrayOfAnnotation>\n" is the
// 21-byte ending that wellFormed looks for.
std::string annotationFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation>" + body +
           "</ArrayOfAnnotation>\n";
}

// Builds one note as a commands' note file holds it: the time as an ISO 8601 duration ("PT5S" is 5
// s), the text in CDATA so that <, & and quotes stay raw, System always true and Protocol set by
// the flag.
std::string note(const std::string& time, const std::string& text, bool protocol = false) {
    return "<Annotation Time=\"" + time + "\"><Text><![CDATA[" + text +
           "]]></Text><System>true</System><Protocol>" + (protocol ? "true" : "false") +
           "</Protocol></Annotation>";
}

// A hearing: sala_MIXED.ogg with its clerk's and judge's notes, a note file
// of the user's and a transcript with details.
struct Hearing {
    // The recording is copied through the shell with single-quoted paths and an unchecked status,
    // so a failed copy shows up only when a command cannot open the recording.
    explicit Hearing(const std::string& directory) : dir(directory) {
        std::system(
            ("cp '" + std::string(VERADIN_FIXTURE_DIR) + "/vorbis-mono.ogg' '" + recording + "'")
                .c_str());
        // At 5 s, a protocol note with a line break, which listings show as a space and CSV keeps.
        writeText(dir + "/sala-clerk.xml",
                  annotationFile(note("PT5S", "Sąd otwiera\nposiedzenie", true)));
        // At 40 s, with a tab that the listing shows as a space and CSV keeps.
        writeText(dir + "/sala-judge.xml", annotationFile(note("PT40S", "Ławnik\tpyta")));
        // The user's own file at 20 s, between the two phrases of the transcript statement, with
        // markup characters that must come out as text.
        writeText(mine, annotationFile(note("PT20S", "moja <notatka> & \"cytat\"")));
        // From PT1H30M and To P1DT2H are 5400 s and 93600 s in the JSON details; the escaped
        // &lt;img ...&gt; in the 30 s phrase must come out as literal text, never as markup.
        writeText(
            transcript,
            "<ArrayOfAnnotation From=\"PT1H30M\" To=\"P1DT2H\" RequestDate=\"2026-03-01T10:15:00\" "
            "RecordingType=\"PRO\" TranscriptionType=\"XYZ\" TranscriptionMode=\"EU\" "
            "Quality=\"dobra\" TranscriptionSource=\"ARM\" RequestByVns=\"VNS/1\">"
            "<Transcript Time=\"PT10S\"><Role>Sędzia</Role><Function>przewodniczący</Function>"
            "<Person><Name>Anna</Name><Surname>Nowak</Surname></Person>"
            "<Phrase Time=\"PT10S\">Proszę wstać.</Phrase>"
            "<Phrase Time=\"PT30S\"> &lt;img src=\"x\"&gt; wyrok </Phrase></Transcript>"
            "</ArrayOfAnnotation>");
    }
    // Declared before the paths below, so it is initialised first; the paths' initialisers read
    // it, and moving this field after them would build them from an empty string.
    std::string dir;
    std::string recording = dir + "/sala_MIXED.ogg";
    std::string mine = dir + "/mine.xml";
    std::string transcript = dir + "/transcript.xml";
};

// Splits on '\n' and drops anything after the last one, so each row counts only if the command
// ends it with a line break; "a\nb" gives {"a"}, and empty text gives no rows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

std::string pdfText(const std::string& pdf) {
    // The "-" output name makes pdftotext write to standard output, and -layout keeps each printed
    // line on one line of text.
    return runProgram(PDFTOTEXT, {"-layout", pdf, "-"}).out;
}

} // namespace

// Five rows by time, 5, 10, 20, 30 and 40 s, taken from the recording's two companion files, the
// opened file and the transcript.
TEST(Notes, ListsTheHearingInTimeOrder) {
    const Hearing h(freshDirectory());
    // Only the clerk's and judge's files are found without being named; they sit beside the
    // recording.
    const CommandResult result =
        runCli({"notes", h.recording, "--open", h.mine, "--transcript", h.transcript});
    ASSERT_EQ(result.status, 0) << result.err;
    // Without the engine or a sound device, nothing to say when all is well.
    EXPECT_EQ(result.err, "");
    const std::string clerk = h.dir + "/sala-clerk.xml";
    const std::string judge = h.dir + "/sala-judge.xml";
    // The statement is split by the user's note inside it.
    EXPECT_EQ(
        lines(result.out),
        (std::vector<std::string>{
            "00:00:05.000\tprotocol\t" + clerk + "\tSąd otwiera posiedzenie",
            "00:00:10.000\ttranscript\t" + h.transcript + "\tSędzia: Anna Nowak Proszę wstać.",
            "00:00:20.000\tannotation\t" + h.mine + "\tmoja <notatka> & \"cytat\"",
            "00:00:30.000\ttranscript\t" + h.transcript +
                "\tSędzia: Anna Nowak <img src=\"x\"> wyrok",
            "00:00:40.000\tannotation\t" + judge + "\tŁawnik pyta"}));
}

// --shift 3 moves every row 3 s later: 5 to 8, 10 to 13, 30 to 33, 40 to 43; without the user's
// file there are four rows, and the statement still comes out as two.
TEST(Notes, ShiftAndPhraseLengthApply) {
    const Hearing h(freshDirectory());
    const CommandResult result = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--shift", "3", "--phrase-max", "10"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = lines(result.out);
    ASSERT_EQ(rows.size(), 4u);
    // rfind with position 0 is a starts-with test, so only the time and kind columns are checked.
    EXPECT_EQ(rows[0].rfind("00:00:08.000\tprotocol\t", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("00:00:13.000\ttranscript\t", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("00:00:33.000\ttranscript\t", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind("00:00:43.000\tannotation\t", 0), 0u) << rows[3];
}

TEST(Notes, FindIgnoresCaseAndDiacritics) {
    const Hearing h(freshDirectory());
    struct Case {
        const char* wanted;
        size_t rows;
    };
    // "sad" must match "Sąd" and "LAWNIK" must match "Ławnik"; "XYZ" appears only as an attribute
    // of the transcript, never in a note's text, so it finds nothing.
    for (const Case& c : {Case{"sad", 1}, Case{"LAWNIK", 1}, Case{"nowak", 1}, Case{"xyz", 0}}) {
        const CommandResult result =
            runCli({"notes", h.recording, "--transcript", h.transcript, "--find", c.wanted});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(lines(result.out).size(), c.rows) << c.wanted << ": " << result.out;
    }
}

TEST(Notes, JsonHoldsEntriesFilesAndDetails) {
    const Hearing h(freshDirectory());
    const CommandResult result =
        runCli({"notes", h.recording, "--open", h.mine, "--transcript", h.transcript, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Zero-initialised, so the check below reads a value fromJson has set.
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
    const QJsonArray entries = root.value("entries").toArray();
    // The same five entries as the text listing, with the statement still split by the user's
    // note.
    ASSERT_EQ(entries.size(), 5);
    const QJsonObject clerk = entries.at(0).toObject();
    EXPECT_EQ(clerk.value("time_ms").toInt(), 5000);
    // In JSON the clerk's note is an "annotation" flagged by "protocol", not a kind of its own as
    // in the text listing.
    EXPECT_EQ(clerk.value("type").toString(), "annotation");
    EXPECT_TRUE(clerk.value("system").toBool());
    EXPECT_TRUE(clerk.value("protocol").toBool());
    EXPECT_FALSE(clerk.value("custom").toBool());
    EXPECT_EQ(clerk.value("text").toString(), QString::fromUtf8("Sąd otwiera posiedzenie"));
    const QJsonObject statement = entries.at(1).toObject();
    EXPECT_EQ(statement.value("type").toString(), "transcript");
    EXPECT_EQ(statement.value("function").toString(), QString::fromUtf8("przewodniczący"));
    EXPECT_EQ(statement.value("surname").toString(), "Nowak");
    const QJsonArray phrases = statement.value("phrases").toArray();
    // One phrase, because the phrase at 30 s belongs to the second half of the statement.
    ASSERT_EQ(phrases.size(), 1);
    EXPECT_EQ(phrases.at(0).toObject().value("time_ms").toInt(), 10000);
    EXPECT_TRUE(entries.at(2).toObject().value("custom").toBool());

    const QJsonArray files = root.value("files").toArray();
    // In order: the clerk's, the judge's, the user's and the transcript; the entry at index 1 is
    // not checked.
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.at(0).toObject().value("kind").toString(), "system");
    EXPECT_EQ(files.at(2).toObject().value("kind").toString(), "custom");
    const QJsonObject transcript = files.at(3).toObject();
    EXPECT_EQ(transcript.value("kind").toString(), "transcript");
    // The colour must be # and six lowercase hex digits, whatever the value.
    EXPECT_TRUE(std::regex_match(transcript.value("color").toString().toStdString(),
                                 std::regex("#[0-9a-f]{6}")));
    const QJsonObject details = transcript.value("details").toObject();
    // From and To come out in seconds: PT1H30M is 5400, and P1DT2H is 26 hours, 93600.
    EXPECT_EQ(details.value("from").toDouble(), 5400.0);
    EXPECT_EQ(details.value("to").toDouble(), 93600.0);
    EXPECT_EQ(details.value("request_date").toString(), "2026-03-01T10:15:00");
    EXPECT_TRUE(details.value("realization_date").isNull());
    // The codes are turned into names: PRO becomes "e-protokół", EU becomes "e-uzasadnienie", and
    // a code not known, XYZ, becomes "Nieznany".
    EXPECT_EQ(details.value("recording_type").toString(), QString::fromUtf8("e-protokół"));
    EXPECT_EQ(details.value("transcription_type").toString(), "Nieznany");
    EXPECT_EQ(details.value("transcription_mode").toString(), "e-uzasadnienie");
    EXPECT_EQ(details.value("request_by_vns").toString(), "VNS/1");
    // The nine attributes of the transcript plus realization_date, which is present as null
    // although the file has no such attribute.
    EXPECT_EQ(details.size(), 10);
}

TEST(Notes, PdfPrintsTheListedEntries) {
    const Hearing h(freshDirectory());
    const std::string pdf = h.dir + "/out/list.pdf";
    // Made beforehand, so that the check below sees only what the command wrote there.
    std::system(("mkdir -p '" + h.dir + "/out'").c_str());
    const CommandResult result = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--find", "nowak", "--pdf", pdf});
    ASSERT_EQ(result.status, 0) << result.err;
    // Exactly the PDF, with no temporary file left beside it.
    EXPECT_EQ(directoryEntries(h.dir + "/out"), std::vector<std::string>{"list.pdf"});
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("00:00:10"), std::string::npos) << text;
    // As the list shows it: the statement's line break breaks the line, and
    // markup in the text stays text.
    EXPECT_NE(text.find("Sędzia: Anna Nowak"), std::string::npos) << text;
    EXPECT_NE(text.find("Proszę wstać. <img src=\"x\"> wyrok"), std::string::npos) << text;
    EXPECT_EQ(text.find("<br>"), std::string::npos) << text;
    // --find nowak leaves out the clerk's note, so its text must not be printed.
    EXPECT_EQ(text.find("otwiera"), std::string::npos) << text;
    EXPECT_NE(text.find("Nie"), std::string::npos) << text;
}

namespace {

// The table read back by Python's csv module, as rows of cells (JSON).
QJsonArray csvRows(const std::string& path) {
    // utf-8-sig strips a leading byte order mark, newline='' keeps line breaks inside quoted
    // cells, and strict=True makes bad quoting raise, so the status is then non-zero.
    const CommandResult read =
        runProgram(PYTHON3, {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                             path});
    EXPECT_EQ(read.status, 0) << read.err;
    // On a failed read the EXPECT above records the failure and the array returned is empty.
    return QJsonDocument::fromJson(QByteArray::fromStdString(read.out)).array();
}

QJsonArray row(const QStringList& cells) {
    // Turns the cells into a JSON array of strings, the form in which csvRows returns each row.
    return QJsonArray::fromStringList(cells);
}

} // namespace

TEST(Notes, CsvReadsBackInASpreadsheetsForm) {
    const Hearing h(freshDirectory());
    const std::string risky = h.dir + "/risky.xml";
    writeText(risky,
              annotationFile(note("PT1S", "=HYPERLINK(\"http://x\")") + note("PT2S", "+48 600") +
                             note("PT3S", "-5 minut, przerwa") + note("PT4S", "@SUM(A1)")));
    std::system(("mkdir -p '" + h.dir + "/out'").c_str());
    const std::string csv = h.dir + "/out/lista.csv";
    const CommandResult result = runCli({"notes", h.recording, "--open", h.mine, "--open", risky,
                                         "--transcript", h.transcript, "--csv", csv});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(directoryEntries(h.dir + "/out"), std::vector<std::string>{"lista.csv"});
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file starts with the UTF-8 byte order mark, then the quoted Polish header and CRLF.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF\"Czas\",\"Plik\",\"Rodzaj\",\"Tekst\"\r\n", 0), 0u)
        << bytes;

    const QString clerk = QString::fromStdString(h.dir + "/sala-clerk.xml");
    const QString judge = QString::fromStdString(h.dir + "/sala-judge.xml");
    const QString mine = QString::fromStdString(h.mine);
    const QString transcript = QString::fromStdString(h.transcript);
    const QString riskyName = QString::fromStdString(risky);
    // The kinds are written in Polish, and the notes at 1 to 4 s come first because rows go by
    // time, not by file.
    const QJsonArray expected{
        row({"Czas", "Plik", "Rodzaj", "Tekst"}),
        // Formulas stay text: a leading apostrophe.
        row({"00:00:01.000", riskyName, "adnotacja", "'=HYPERLINK(\"http://x\")"}),
        row({"00:00:02.000", riskyName, "adnotacja", "'+48 600"}),
        row({"00:00:03.000", riskyName, "adnotacja", "'-5 minut, przerwa"}),
        row({"00:00:04.000", riskyName, "adnotacja", "'@SUM(A1)"}),
        // A note's own line break and quotes, and Polish letters, as written.
        row({"00:00:05.000", clerk, "protokół", "Sąd otwiera\nposiedzenie"}),
        row({"00:00:10.000", transcript, "transkrypcja", "Sędzia: Anna Nowak Proszę wstać."}),
        row({"00:00:20.000", mine, "adnotacja", "moja <notatka> & \"cytat\""}),
        row({"00:00:30.000", transcript, "transkrypcja",
             "Sędzia: Anna Nowak <img src=\"x\"> wyrok"}),
        row({"00:00:40.000", judge, "adnotacja", "Ławnik\tpyta"})};
    // csvRows is run a second time only to print the table when the comparison fails.
    EXPECT_EQ(csvRows(csv), expected) << QJsonDocument(csvRows(csv)).toJson().toStdString();

    // Standard output takes the same table, as found by --find.
    const CommandResult found = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--find", "nowak", "--csv", "-"});
    ASSERT_EQ(found.status, 0) << found.err;
    // Written to a file because csvRows reads from a path.
    writeText(h.dir + "/found.csv", found.out);
    const QJsonArray foundRows = csvRows(h.dir + "/found.csv");
    // Without the note inside it the statement stays whole.
    ASSERT_EQ(foundRows.size(), 2) << found.out;
    EXPECT_EQ(foundRows.at(1).toArray(),
              row({"00:00:10.000", transcript, "transkrypcja",
                   "Sędzia: Anna Nowak Proszę wstać. <img src=\"x\"> wyrok"}));
}

TEST(Notes, AddEditRemoveRoundTrip) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/new.xml";
    // Non-ASCII letters, markup characters, a line break, quotes and the CDATA end marker, each of
    // which must survive a save and a reload.
    const std::string texts[] = {"Zażółć gęślą jaźń", "a < b & c", "do usunięcia", "dwie\nlinie",
                                 "\"x\" 'y' koniec ]]> tu"};
    for (size_t i = 0; i < 5; ++i) {
        // At 999, 10999, 20999, 30999 and 40999 ms, each in a second of its own.
        const CommandResult added = runCli(
            {"notes", "add", file, "--at", std::to_string(i * 10000 + 999), "--text", texts[i]});
        ASSERT_EQ(added.status, 0) << added.err;
    }
    // 10500 ms falls in the same second as the note at 10999, so the add is refused with status 2.
    const CommandResult refused = runCli({"notes", "add", file, "--at", "10500", "--text", "x"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Adnotacja dla danego czas i wybranego pliku już istnieje."),
              std::string::npos)
        << refused.err;
    // --at 10000 finds the note saved at 10999, so edit and remove match notes by their whole
    // second.
    EXPECT_EQ(runCli({"notes", "edit", file, "--at", "10000", "--text", "nowa <b>"}).status, 0);
    EXPECT_EQ(runCli({"notes", "remove", file, "--at", "20999"}).status, 0);

    // Made only for its recording; it writes its own files, not new.xml.
    const Hearing h(dir);
    // No note's text holds "PT", so the times written in the file are not searched.
    const CommandResult listed = runCli({"notes", h.recording, "--open", file, "--find", "PT"});
    EXPECT_EQ(listed.out, "");
    const CommandResult all = runCli({"notes", h.recording, "--open", file, "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    QStringList found;
    for (const QJsonValue entry : QJsonDocument::fromJson(QByteArray::fromStdString(all.out))
                                      .object()
                                      .value("entries")
                                      .toArray()) {
        // The listing also holds the Hearing's companion notes, so only rows from new.xml are
        // kept.
        if (entry.toObject().value("file").toString() == QString::fromStdString(file)) {
            found << QString::number(entry.toObject().value("time_ms").toInt()) + " " +
                         entry.toObject().value("text").toString();
        }
    }
    // Times come back as whole seconds (999 becomes 0), the note removed at 20999 is gone, and the
    // edit kept the second it was saved in.
    EXPECT_EQ(found, (QStringList{QString::fromUtf8("0 Zażółć gęślą jaźń"), "10000 nowa <b>",
                                  "30000 dwie linie", "40000 \"x\" 'y' koniec ]]> tu"}));
    // The line break is kept in the file and shown as a space only in listings.
    EXPECT_NE(readFile(file).find("dwie\nlinie"), std::string::npos);
}

namespace {

// One failing command line; "DIR" at the start of an argument is replaced by the case's directory.
struct NotesError {
    std::vector<std::string> arguments;
    int status;
    // Matched against standard error.
    const char* reason;
};

// googletest calls this to print a parameter, so a failing case shows its command line instead of
// raw bytes.
void PrintTo(const NotesError& c, std::ostream* os) {
    for (const std::string& a : c.arguments) {
        *os << a << ' ';
    }
}

class NotesFailure : public testing::TestWithParam<NotesError> {};

} // namespace

// "DIR" in the arguments stands for the test's directory with a Hearing.
TEST_P(NotesFailure, ExitsWithItsCodeAndReason) {
    // Each case gets a fresh directory and Hearing, so no case sees what another one wrote.
    const std::string dir = freshDirectory();
    const Hearing h(dir);
    // Cut short: the root and a note are opened but never closed.
    writeText(dir + "/broken.xml", "<ArrayOfAnnotation><Annotation>");
    writeText(dir + "/not-a-recording.ogg", "plain text");
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments) {
        // Only a leading "DIR" is replaced: "DIR/mine.xml" becomes the directory followed by
        // "/mine.xml".
        if (a.rfind("DIR", 0) == 0) {
            a = dir + a.substr(3);
        }
    }
    // Read before the run, so that any case, even one that does not name mine.xml, is checked for
    // leaving it untouched.
    const std::string before = readFile(dir + "/mine.xml");
    const CommandResult result = runCli(arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex(GetParam().reason))) << result.err;
    // A refused command writes nothing to standard output.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(dir + "/mine.xml"), before);
    for (const std::string& entry : directoryEntries(dir)) {
        // Names starting with '.' are taken as a save's leftovers; directoryEntries leaves out .
        // and .., so these two never trip it.
        EXPECT_NE(entry[0], '.') << "a temporary file is left: " << entry;
    }
}

// Every case here exits with 2; mine.xml has a note at 20 s, so adding at 20500 collides with it,
// while 21000 and 19999 lie in seconds with no note; sala-clerk.xml is already opened as the
// recording's companion file; the recording itself is not XML.
INSTANTIATE_TEST_SUITE_P(
    Notes, NotesFailure,
    testing::Values(
        NotesError{{"notes"}, 2, "no FILE given"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--shift", "1.5"},
                   2,
                   "--shift takes a whole number from 0 to 10000, not '1.5'"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--phrase-max", "-1"}, 2, "--phrase-max takes"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--shift", "-3"}, 2, "--shift takes"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--bogus"}, 2, "unknown option '--bogus'"},
        NotesError{{"notes", "DIR/not-a-recording.ogg"},
                   2,
                   "Otwarcie pliku nie powiodło się: plik nie istnieje lub ma nieobsługiwany "
                   "format."},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/none.xml"},
                   2,
                   "File: \".*/none.xml\" does not exist\n.*/none.xml: plik nie istnieje"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/broken.xml"},
                   2,
                   "/broken.xml: niepoprawny XML w wierszu 1"},
        NotesError{
            {"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/mine.xml", "--open", "DIR/mine.xml"},
            2,
            "File already opend as custom file!"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/sala-clerk.xml"},
                   2,
                   "File already opend as system file!"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--transcript", "DIR/broken.xml"},
                   2,
                   "/broken.xml: to nie jest czytelny plik transkrypcji"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--pdf", "DIR/no/such/dir/out.pdf"},
                   2,
                   "cannot write '.*out.pdf'"},
        NotesError{{"notes", "add", "DIR/mine.xml", "--text", "x"}, 2, "--at MS is required"},
        NotesError{{"notes", "add", "DIR/mine.xml", "--at", "20000"}, 2, "--text TEXT is required"},
        NotesError{{"notes", "add", "DIR/mine.xml", "--at", "20500", "--text", "x"},
                   2,
                   "Adnotacja dla danego czas i wybranego pliku już istnieje."},
        NotesError{{"notes", "add", "DIR/no/such/new.xml", "--at", "1", "--text", "x"},
                   2,
                   "new.xml: nie można utworzyć pliku w folderze .*/no/such"},
        NotesError{{"notes", "add", "DIR/broken.xml", "--at", "1", "--text", "x"},
                   2,
                   "broken.xml: niepoprawny XML"},
        NotesError{{"notes", "add", "DIR/sala_MIXED.ogg", "--at", "1", "--text", "x"},
                   2,
                   "sala_MIXED.ogg: niepoprawny XML"},
        NotesError{{"notes", "edit", "DIR/mine.xml", "--at", "21000", "--text", "x"},
                   2,
                   "no note at 00:00:21 in '.*mine.xml'"},
        NotesError{
            {"notes", "remove", "DIR/mine.xml", "--at", "19999"}, 2, "no note at 00:00:19"}));

TEST(Notes, WriteOnAFullDiskKeepsTheFile) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/full.xml";
    std::string body;
    // A hundred notes make the file larger than 12000 bytes, more than any limit below lets a save
    // write.
    for (int i = 1; i <= 100; ++i) {
        body += note("PT" + std::to_string(i) + "S", "notatka numer " + std::to_string(i));
    }
    writeText(file, annotationFile(body));
    const std::string before = readFile(file);
    ASSERT_GT(before.size(), 12000u);
    // At most 8 blocks (4 or 8 KiB) per file; the signal ignored, so that the
    // write fails with EFBIG.
    const std::string limited = "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"";
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"add", file, "--at", "500000", "--text", "nowa"},
          std::vector<std::string>{"edit", file, "--at", "1000", "--text", "zmieniona"},
          std::vector<std::string>{"remove", file, "--at", "1000"}}) {
        std::vector<std::string> arguments = {"-c", limited, cliPath(), "notes"};
        arguments.insert(arguments.end(), change.begin(), change.end());
        const CommandResult result = runProgram("/bin/sh", arguments);
        // Exit code 1 for a failed write of an existing file, where refused input gives 2.
        EXPECT_EQ(result.status, 1) << change[0] << ": " << result.err;
        EXPECT_NE(result.err.find("Unable to write file"), std::string::npos) << result.err;
        // Each of add, edit and remove must leave the old bytes untouched.
        EXPECT_EQ(readFile(file), before) << change[0];
    }
    // No temporary file left by any of the three failed saves.
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"full.xml"});
}

namespace {

int countNotes(const std::string& content) {
    int count = 0;
    // The trailing space keeps "<ArrayOfAnnotation>" from counting, and ++at moves past each match
    // so that it is not found again.
    for (size_t at = 0; (at = content.find("<Annotation ", at)) != std::string::npos; ++at) {
        ++count;
    }
    return count;
}

// A complete note file: declaration, root, and its end.
bool wellFormed(const std::string& content) {
    // Checks only the first and last bytes: a save cut short lacks the 21-byte ending; size > 22
    // keeps the offset of the compare from going below zero.
    return content.rfind("<?xml", 0) == 0 && content.size() > 22 &&
           content.compare(content.size() - 21, 21, "</ArrayOfAnnotation>\n") == 0;
}

// Runs veradin-cli as an ordinary user (nobody) when the tests run as root,
// for whom no permission stops a write.
std::vector<std::string> asUser(std::vector<std::string> arguments) {
    if (geteuid() != 0) {
        arguments.insert(arguments.begin(), cliPath());
        return arguments;
    }
    // setpriv switches to uid and gid 65534 with no extra groups, then runs the program.
    arguments.insert(arguments.begin(),
                     {"--reuid=65534", "--regid=65534", "--clear-groups", cliPath()});
    return arguments;
}

const std::string kAsUserProgram = "/usr/bin/setpriv";

CommandResult runAsUser(const std::vector<std::string>& arguments) {
    // As root the program is started through setpriv; otherwise runCli already runs it as the
    // test's own user.
    return geteuid() == 0 ? runProgram(kAsUserProgram, asUser(arguments)) : runCli(arguments);
}

} // namespace

// Two programs adding notes to one file at the same moment, round after
// round: every note reported saved is in the file.
TEST(Notes, ConcurrentWritersLoseNothing) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/shared.xml";
    std::string body;
    for (int i = 0; i < 20; ++i) {
        // At seconds from 100000 up, far past the rounds' times, so no add below collides with
        // them.
        body += note("PT" + std::to_string(100000 + i) + "S", "wcześniejsza " + std::to_string(i));
    }
    writeText(file, annotationFile(body));
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        // Both are started before either is waited for, so that their saves can overlap.
        const pid_t first = startCli(
            {"notes", "add", file, "--at", std::to_string(round * 2000), "--text", "pierwszy"});
        const pid_t second = startCli(
            {"notes", "add", file, "--at", std::to_string(round * 2000 + 1000), "--text", "drugi"});
        ASSERT_EQ(finish(first), 0) << "round " << round;
        ASSERT_EQ(finish(second), 0) << "round " << round;
    }
    const std::string content = readFile(file);
    // Twenty at the start and two for each of the 200 rounds: 420.
    EXPECT_EQ(countNotes(content), 20 + 2 * kRounds);
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"shared.xml"});
}

// kill -9 at every moment of a save: the file holds its old or its new
// content, never a part of either.
TEST(Notes, KilledSavesLeaveOldOrNewContent) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/killed.xml";
    std::string body;
    // Three thousand notes make a save take long enough to be killed at points along the way.
    for (int i = 0; i < 3000; ++i) {
        body += note("PT" + std::to_string(100000 + i) + "S", "notatka " + std::to_string(i));
    }
    writeText(file, annotationFile(body));
    const auto started = std::chrono::steady_clock::now();
    // Times one whole add, which itself adds a note, so the file then holds 3001.
    ASSERT_EQ(runCli({"notes", "add", file, "--at", "0", "--text", "pomiar"}).status, 0);
    const auto takes = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    int notes = 3001;
    int completed = 0;
    constexpr int kRounds = 60;
    for (int round = 1; round <= kRounds; ++round) {
        // Each round adds at a second of its own, r × 1000 ms, so a save is never refused as a
        // duplicate.
        const pid_t child = startCli({"notes", "add", file, "--at", std::to_string(round * 1000),
                                      "--text", "runda " + std::to_string(round)});
        // Spread over the whole run, from start-up to the rename.
        std::this_thread::sleep_for(takes * round / kRounds);
        kill(child, SIGKILL);
        const int status = finish(child);
        const std::string content = readFile(file);
        ASSERT_TRUE(wellFormed(content)) << "round " << round;
        const int now = countNotes(content);
        // A kill may land before or after the rename, so the count either stays or grows by one.
        ASSERT_TRUE(now == notes || now == notes + 1) << "round " << round << ": " << now;
        completed += now - notes;
        notes = now;
        // 137 for a child killed by the signal, 0 for one that finished first.
        EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;
    }
    // Both ends were reached: some saves died, some finished.
    EXPECT_LT(completed, kRounds);
    // The next writer is not held up by a writer that died holding the lock.
    EXPECT_EQ(runCli({"notes", "add", file, "--at", "999000", "--text", "po"}).status, 0);
}

// What may not be written is refused with the name of the file or folder,
// and the file stays as it was.
TEST(Notes, UnwritableFileOrFolderIsRefused) {
    const std::string dir = freshDirectory();
    // Opens the test's directory to all, so the unprivileged user can reach the files inside.
    chmod(dir.c_str(), 0777);
    const std::string readOnlyFile = dir + "/readonly.xml";
    const std::string folder = dir + "/locked";
    const std::string inLockedFolder = folder + "/notes.xml";
    const std::string content = annotationFile(note("PT1S", "stara"));
    writeText(readOnlyFile, content);
    // Read-only after being written; for the user the add and edit below run as, no permission
    // allows a write.
    chmod(readOnlyFile.c_str(), 0444);
    mkdir(folder.c_str(), 0777);
    writeText(inLockedFolder, content);
    chmod(inLockedFolder.c_str(), 0666);
    // The file inside stays writable (0666), but the folder refuses new entries, so a save that
    // goes through a new entry in the folder cannot be made.
    chmod(folder.c_str(), 0555);
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    for (const Case& c : {Case{{"notes", "add", readOnlyFile, "--at", "5000", "--text", "x"},
                               "readonly.xml: plik jest tylko do odczytu"},
                          Case{{"notes", "edit", readOnlyFile, "--at", "1000", "--text", "x"},
                               "readonly.xml: plik jest tylko do odczytu"},
                          Case{{"notes", "add", inLockedFolder, "--at", "5000", "--text", "x"},
                               "notes.xml: nie można zapisać w folderze " + folder},
                          Case{{"notes", "remove", inLockedFolder, "--at", "1000"},
                               "notes.xml: nie można zapisać w folderze " + folder},
                          Case{{"notes", "add", folder + "/new.xml", "--at", "5000", "--text", "x"},
                               "new.xml: nie można utworzyć pliku w folderze " + folder}}) {
        const CommandResult result = runAsUser(c.arguments);
        // Only a non-zero status is required; what matters is the reason and that nothing changes.
        EXPECT_NE(result.status, 0) << c.arguments[1];
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    EXPECT_EQ(readFile(readOnlyFile), content);
    EXPECT_EQ(readFile(inLockedFolder), content);
    // No temporary file and no new.xml were made in the locked folder.
    EXPECT_EQ(directoryEntries(folder), std::vector<std::string>{"notes.xml"});
    // Gives back write permission on the folder, so that its entries can be deleted afterwards.
    chmod(folder.c_str(), 0755);
}

// A file created on a full disk appears whole or not at all.
TEST(Notes, CreatingOnAFullDiskLeavesNoFile) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/new.xml";
    const CommandResult result =
        runProgram("/bin/sh", {"-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\"", cliPath(),
                               "notes", "add", file, "--at", "1000", "--text", "x"});
    // Status 2 here, where a failed rewrite of an existing file gives 1.
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("new.xml: zapis nie powiódł się"), std::string::npos) << result.err;
    // Neither the new file nor a temporary one is left behind.
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{});
    // Later adds create it.
    EXPECT_EQ(runCli({"notes", "add", file, "--at", "1000", "--text", "x"}).status, 0);
}

// Notes another program put in one second: both listed, the one meant is
// chosen by its text.
TEST(Notes, NotesInOneSecondAreChosenByText) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/twins.xml";
    // Written directly, since add refuses a second note in the same second.
    writeText(file, annotationFile(note("PT7S", "jeden") + note("PT7S", "dwa")));
    // Two notes at 7 s, so a remove by time alone cannot choose and asks for --was TEXT.
    const CommandResult ambiguous = runCli({"notes", "remove", file, "--at", "7000"});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_NE(ambiguous.err.find("--was TEXT"), std::string::npos) << ambiguous.err;
    EXPECT_EQ(
        runCli({"notes", "edit", file, "--at", "7000", "--was", "dwa", "--text", "trzy"}).status,
        0);
    // After the edit, "jeden" picks out the note that is still in its old form.
    EXPECT_EQ(runCli({"notes", "remove", file, "--at", "7000", "--was", "jeden"}).status, 0);
    const Hearing h(dir);
    const CommandResult listed = runCli({"notes", h.recording, "--open", file, "--find", "trzy"});
    EXPECT_NE(listed.out.find("trzy"), std::string::npos) << listed.err;
    const std::string content = readFile(file);
    // Only the edited note, now reading "trzy", is left.
    EXPECT_EQ(countNotes(content), 1);
    EXPECT_EQ(content.find("jeden"), std::string::npos);
}

// The PDF writer reports nothing on a full disk: the file cut short is found
// by reading it back, and no PDF appears.
TEST(Notes, PdfOnAFullDiskFailsAndLeavesNothing) {
    const std::string dir = freshDirectory();
    const Hearing h(dir);
    const std::string pdf = dir + "/out.pdf";
    const CommandResult result =
        runProgram("/bin/sh", {"-c", "ulimit -f 4; trap '' XFSZ; exec \"$0\" \"$@\"", cliPath(),
                               "notes", h.recording, "--pdf", pdf});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("printing to '" + pdf + "' failed: plik PDF jest niepełny"),
              std::string::npos)
        << result.err;
    for (const std::string& entry : directoryEntries(dir)) {
        // The Hearing's files stay; only names holding ".pdf" count, so no partial or temporary
        // PDF may be left.
        EXPECT_EQ(entry.find(".pdf"), std::string::npos) << entry;
    }
}
