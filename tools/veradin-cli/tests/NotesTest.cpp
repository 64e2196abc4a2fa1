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

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "MediaFiles.h"

namespace {

void writeText(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string annotationFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation>" + body +
           "</ArrayOfAnnotation>\n";
}

std::string note(const std::string& time, const std::string& text, bool protocol = false) {
    return "<Annotation Time=\"" + time + "\"><Text><![CDATA[" + text +
           "]]></Text><System>true</System><Protocol>" + (protocol ? "true" : "false") +
           "</Protocol></Annotation>";
}

// A hearing: sala_MIXED.ogg with its clerk's and judge's notes, a note file
// of the user's and a transcript with details.
struct Hearing {
    explicit Hearing(const std::string& directory) : dir(directory) {
        std::system(
            ("cp '" + std::string(VERADIN_FIXTURE_DIR) + "/vorbis-mono.ogg' '" + recording + "'")
                .c_str());
        writeText(dir + "/sala-clerk.xml",
                  annotationFile(note("PT5S", "Sąd otwiera\nposiedzenie", true)));
        writeText(dir + "/sala-judge.xml", annotationFile(note("PT40S", "Ławnik\tpyta")));
        writeText(mine, annotationFile(note("PT20S", "moja <notatka> & \"cytat\"")));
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
    std::string dir;
    std::string recording = dir + "/sala_MIXED.ogg";
    std::string mine = dir + "/mine.xml";
    std::string transcript = dir + "/transcript.xml";
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

std::string pdfText(const std::string& pdf) {
    return runProgram(PDFTOTEXT, {"-layout", pdf, "-"}).out;
}

} // namespace

TEST(Notes, ListsTheHearingInTimeOrder) {
    const Hearing h(freshDirectory());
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

TEST(Notes, ShiftAndPhraseLengthApply) {
    const Hearing h(freshDirectory());
    const CommandResult result = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--shift", "3", "--phrase-max", "10"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = lines(result.out);
    ASSERT_EQ(rows.size(), 4u);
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
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
    const QJsonArray entries = root.value("entries").toArray();
    ASSERT_EQ(entries.size(), 5);
    const QJsonObject clerk = entries.at(0).toObject();
    EXPECT_EQ(clerk.value("time_ms").toInt(), 5000);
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
    ASSERT_EQ(phrases.size(), 1);
    EXPECT_EQ(phrases.at(0).toObject().value("time_ms").toInt(), 10000);
    EXPECT_TRUE(entries.at(2).toObject().value("custom").toBool());

    const QJsonArray files = root.value("files").toArray();
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.at(0).toObject().value("kind").toString(), "system");
    EXPECT_EQ(files.at(2).toObject().value("kind").toString(), "custom");
    const QJsonObject transcript = files.at(3).toObject();
    EXPECT_EQ(transcript.value("kind").toString(), "transcript");
    EXPECT_TRUE(std::regex_match(transcript.value("color").toString().toStdString(),
                                 std::regex("#[0-9a-f]{6}")));
    const QJsonObject details = transcript.value("details").toObject();
    EXPECT_EQ(details.value("from").toDouble(), 5400.0);
    EXPECT_EQ(details.value("to").toDouble(), 93600.0);
    EXPECT_EQ(details.value("request_date").toString(), "2026-03-01T10:15:00");
    EXPECT_TRUE(details.value("realization_date").isNull());
    EXPECT_EQ(details.value("recording_type").toString(), QString::fromUtf8("e-protokół"));
    EXPECT_EQ(details.value("transcription_type").toString(), "Nieznany");
    EXPECT_EQ(details.value("transcription_mode").toString(), "e-uzasadnienie");
    EXPECT_EQ(details.value("request_by_vns").toString(), "VNS/1");
    EXPECT_EQ(details.size(), 10);
}

TEST(Notes, PdfPrintsTheListedEntries) {
    const Hearing h(freshDirectory());
    const std::string pdf = h.dir + "/out/list.pdf";
    std::system(("mkdir -p '" + h.dir + "/out'").c_str());
    const CommandResult result = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--find", "nowak", "--pdf", pdf});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(directoryEntries(h.dir + "/out"), std::vector<std::string>{"list.pdf"});
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("00:00:10"), std::string::npos) << text;
    EXPECT_NE(text.find("Sędzia: Anna Nowak<br>Proszę wstać. <img src=\"x\"> wyrok"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("otwiera"), std::string::npos) << text;
    EXPECT_NE(text.find("Nie"), std::string::npos) << text;
}

namespace {

// The table read back by Python's csv module, as rows of cells (JSON).
QJsonArray csvRows(const std::string& path) {
    const CommandResult read =
        runProgram(PYTHON3, {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                             path});
    EXPECT_EQ(read.status, 0) << read.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(read.out)).array();
}

QJsonArray row(const QStringList& cells) {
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
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF\"Czas\",\"Plik\",\"Rodzaj\",\"Tekst\"\r\n", 0), 0u)
        << bytes;

    const QString clerk = QString::fromStdString(h.dir + "/sala-clerk.xml");
    const QString judge = QString::fromStdString(h.dir + "/sala-judge.xml");
    const QString mine = QString::fromStdString(h.mine);
    const QString transcript = QString::fromStdString(h.transcript);
    const QString riskyName = QString::fromStdString(risky);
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
    EXPECT_EQ(csvRows(csv), expected) << QJsonDocument(csvRows(csv)).toJson().toStdString();

    // Standard output takes the same table, as found by --find.
    const CommandResult found = runCli(
        {"notes", h.recording, "--transcript", h.transcript, "--find", "nowak", "--csv", "-"});
    ASSERT_EQ(found.status, 0) << found.err;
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
    const std::string texts[] = {"Zażółć gęślą jaźń", "a < b & c", "do usunięcia", "dwie\nlinie",
                                 "\"x\" 'y' koniec ]]> tu"};
    for (size_t i = 0; i < 5; ++i) {
        const CommandResult added = runCli(
            {"notes", "add", file, "--at", std::to_string(i * 10000 + 999), "--text", texts[i]});
        ASSERT_EQ(added.status, 0) << added.err;
    }
    const CommandResult refused = runCli({"notes", "add", file, "--at", "10500", "--text", "x"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Adnotacja dla danego czas i wybranego pliku już istnieje."),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(runCli({"notes", "edit", file, "--at", "10000", "--text", "nowa <b>"}).status, 0);
    EXPECT_EQ(runCli({"notes", "remove", file, "--at", "20999"}).status, 0);

    const Hearing h(dir);
    const CommandResult listed = runCli({"notes", h.recording, "--open", file, "--find", "PT"});
    EXPECT_EQ(listed.out, "");
    const CommandResult all = runCli({"notes", h.recording, "--open", file, "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    QStringList found;
    for (const QJsonValue entry : QJsonDocument::fromJson(QByteArray::fromStdString(all.out))
                                      .object()
                                      .value("entries")
                                      .toArray()) {
        if (entry.toObject().value("file").toString() == QString::fromStdString(file)) {
            found << QString::number(entry.toObject().value("time_ms").toInt()) + " " +
                         entry.toObject().value("text").toString();
        }
    }
    EXPECT_EQ(found, (QStringList{QString::fromUtf8("0 Zażółć gęślą jaźń"), "10000 nowa <b>",
                                  "30000 dwie linie", "40000 \"x\" 'y' koniec > tu"}));
    // The line break is kept in the file and shown as a space only in listings.
    EXPECT_NE(readFile(file).find("dwie\nlinie"), std::string::npos);
}

namespace {

struct NotesError {
    std::vector<std::string> arguments;
    int status;
    // Matched against standard error.
    const char* reason;
};

void PrintTo(const NotesError& c, std::ostream* os) {
    for (const std::string& a : c.arguments) {
        *os << a << ' ';
    }
}

class NotesFailure : public testing::TestWithParam<NotesError> {};

} // namespace

// "DIR" in the arguments stands for the test's directory with a Hearing.
TEST_P(NotesFailure, ExitsWithItsCodeAndReason) {
    const std::string dir = freshDirectory();
    const Hearing h(dir);
    writeText(dir + "/broken.xml", "<ArrayOfAnnotation><Annotation>");
    writeText(dir + "/not-a-recording.ogg", "plain text");
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments) {
        if (a.rfind("DIR", 0) == 0) {
            a = dir + a.substr(3);
        }
    }
    const std::string before = readFile(dir + "/mine.xml");
    const CommandResult result = runCli(arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex(GetParam().reason))) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(dir + "/mine.xml"), before);
    for (const std::string& entry : directoryEntries(dir)) {
        EXPECT_NE(entry[0], '.') << "a temporary file is left: " << entry;
    }
}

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
                   "File: \".*/none.xml\" does not exist\n.*cannot load annotation file"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/broken.xml"},
                   2,
                   "cannot load annotation file '.*/broken.xml'"},
        NotesError{
            {"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/mine.xml", "--open", "DIR/mine.xml"},
            2,
            "File already opend as custom file!"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--open", "DIR/sala-clerk.xml"},
                   2,
                   "File already opend as system file!"},
        NotesError{{"notes", "DIR/sala_MIXED.ogg", "--transcript", "DIR/broken.xml"},
                   2,
                   "cannot load transcript '.*/broken.xml'"},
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
                   "cannot create '.*/new.xml'"},
        NotesError{{"notes", "add", "DIR/broken.xml", "--at", "1", "--text", "x"},
                   2,
                   "cannot load annotation file"},
        NotesError{{"notes", "edit", "DIR/mine.xml", "--at", "21000", "--text", "x"},
                   2,
                   "no note at 00:00:21 in '.*mine.xml'"},
        NotesError{
            {"notes", "remove", "DIR/mine.xml", "--at", "19999"}, 2, "no note at 00:00:19"}));

TEST(Notes, WriteOnAFullDiskKeepsTheFile) {
    const std::string dir = freshDirectory();
    const std::string file = dir + "/full.xml";
    std::string body;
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
        EXPECT_EQ(result.status, 1) << change[0] << ": " << result.err;
        EXPECT_NE(result.err.find("Unable to write file"), std::string::npos) << result.err;
        EXPECT_EQ(readFile(file), before) << change[0];
    }
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"full.xml"});
}
