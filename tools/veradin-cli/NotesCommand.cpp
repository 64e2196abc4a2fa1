/*
 * Runs veradin-cli notes in one of two modes. notesCommand hands add, edit and remove to
 * changeNote and anything else to listNotes. listNotes parses its options and reserves its output
 * files before starting a NotesSession. It then loads the recording's companion files, each --open
 * file and each --transcript, checking each load through refused(), and narrows the list with
 * --find. Last it prints the PDF, writes the CSV and writes the listing. changeNote loads or
 * creates one annotation file, adds a note or finds one by second with noteAt and edits or removes
 * it. Save failures come in through the manager's saveFileFailed signal. Refusals exit with 2 and
 * failed writes with 1.
 */
#include "NotesCommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "FileKinds.h"
#include "NotesListing.h"
#include "NotesSession.h"
#include "OutputFile.h"
#include "annotations/Annotation.h"
#include "annotations/AnnotationCsv.h"
#include "annotations/AnnotationFile.h"
#include "annotations/AnnotationPrinter.h"
#include "annotations/Annotations.h"
#include "annotations/Filter.h"
#include "annotations/PdfCheck.h"
#include "annotations/TextMatcher.h"
#include "timetext/TimeText.h"

namespace {

// Shared by all four subcommands: listNotes and changeNote both pass it to their CommandLine, so
// an error in add, edit or remove also shows the listing's options.
constexpr const char* kListUsage =
    "Usage: veradin-cli notes RECORDING [--open FILE.xml]... [--transcript FILE.xml]...\n"
    "                         [--shift S] [--phrase-max S] [--find TEXT] [--json] [--pdf OUT.pdf]\n"
    "                         [--csv OUT.csv]\n"
    "       veradin-cli notes add FILE.xml --at MS --text TEXT\n"
    "       veradin-cli notes edit FILE.xml --at MS [--was OLD] --text TEXT\n"
    "       veradin-cli notes remove FILE.xml --at MS [--was OLD]\n"
    "\n"
    "Lists the annotation panel's entries as the player shows them after opening\n"
    "RECORDING: its -clerk.xml and -judge.xml notes, then each --open file as the\n"
    "user's own, then each --transcript, all in time order. One line per entry:\n"
    "time, kind (annotation, protocol, transcript), file and text, tab-separated.\n"
    "  --open FILE.xml       an annotation file of the user's (repeatable)\n"
    "  --transcript FILE.xml a transcript file (repeatable)\n"
    "  --shift S             move the entries of the -clerk.xml and -judge.xml\n"
    "                        notes and of the transcripts S seconds later (0 to\n"
    "                        10000, as the player's settings dialog allows); the\n"
    "                        --open files hold the recording's own times\n"
    "  --phrase-max S        cut transcript statements longer than S seconds\n"
    "  --find TEXT           only entries whose text holds TEXT, ignoring case and\n"
    "                        Polish diacritics (\"sad\" finds \"Sąd\")\n"
    "  --json                the entries and the files as one JSON document\n"
    "  --pdf OUT.pdf         also print the listed entries to a PDF as the player's\n"
    "                        print command does; OUT.pdf appears only when complete\n"
    "  --csv OUT.csv         also write the listed entries as a spreadsheet table\n"
    "                        (CSV in UTF-8 with a byte order mark: time, file, kind,\n"
    "                        text; a cell beginning with = + - @ gets a leading '\n"
    "                        so that office programs do not run it as a formula);\n"
    "                        OUT.csv appears only when complete; - writes the table\n"
    "                        to standard output in place of the listing\n"
    "add, edit and remove change the note shown at MS milliseconds (cut to whole\n"
    "seconds) in an annotation file; add creates FILE.xml when it does not exist\n"
    "and refuses a second note in the same second. Where another program put more\n"
    "than one note in that second, --was OLD chooses the one whose text is OLD.\n"
    "Other programs may write the file meanwhile: each command changes only its note.\n"
    "Exits with 2 when the command line or a file is unusable, 1 when writing fails.\n";

// The settings dialog's range for the time shift.
constexpr int kLargestShiftSeconds = 10000;
// Upper bound for --phrase-max: 100 hours, that is 360000 seconds.
constexpr int kLongestPhraseSeconds = 100 * 3600;

// Converts each argument from the local 8-bit encoding, keeping command-line order, so files are
// loaded in the order they were given.
std::vector<QString> paths(const std::vector<const char*>& arguments) {
    std::vector<QString> result;
    for (const char* argument : arguments) {
        result.push_back(QString::fromLocal8Bit(argument));
    }
    return result;
}

// True only when every byte was written and the flush succeeded. The flush makes a failed write to
// standard output show up here, before the exit code is chosen.
bool writeOut(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// Reports a load that the manager or the Player refused; true when it did.
bool refused(NotesSession& session, const QString& what) {
    QString message;
    // takeFailure clears what it reports, so each call sees only failures since the previous load.
    // The manager's message is often empty, so `what` stands in for it.
    if (!session.takeFailure(message)) {
        return false;
    }
    session.complain(message.isEmpty() ? what : message);
    return true;
}

// Writes the whole CSV table to the output's temporary path. commit is reached only after the
// open, the full write and the flush have succeeded; otherwise the error is reported and false
// returned without committing.
bool writeCsv(NotesSession& session, OutputFile& output, const QList<Annotation*>& entries) {
    const QString temporary = QString::fromLocal8Bit(output.temporaryPath().c_str());
    QFile file(temporary);
    const QByteArray table = AnnotationCsv::table(entries);
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size() || !file.flush()) {
        session.complain(
            QStringLiteral("cannot write '%1': %2").arg(temporary, file.errorString()));
        return false;
    }
    // Closed before commit, so no buffered bytes remain when the file is committed.
    file.close();
    return output.commit();
}

bool printPdf(NotesSession& session, OutputFile& output, const QList<Annotation*>& entries,
              const AnnotationPrinter::Heading& heading) {
    const QString temporary = QString::fromLocal8Bit(output.temporaryPath().c_str());
    // The file is read back before it gets its name.
    const QString problem = AnnotationPrinter().print(temporary, entries, heading)
                                ? PdfCheck::problem(temporary)
                                : QStringLiteral("the file cannot be written");
    // Empty only when printing succeeded and PdfCheck found nothing; the message names the
    // requested path, not the temporary one.
    if (!problem.isEmpty()) {
        session.complain(QStringLiteral("printing to '%1' failed: %2")
                             .arg(QString::fromLocal8Bit(output.path().c_str()), problem));
        return false;
    }
    return output.commit();
}

// Lists the annotation panel's entries for one recording and optionally writes them as a PDF
// and/or CSV. Returns 2 for an unusable command line or file and 1 when writing fails.
int listNotes(int argc, char** argv) {
    std::vector<const char*> opens;
    std::vector<const char*> transcripts;
    int shift = 0;
    int phraseMax = 0;
    const char* find = nullptr;
    bool json = false;
    const char* pdf = nullptr;
    const char* csv = nullptr;
    CommandLine commandLine("notes", kListUsage);
    commandLine.addTexts("--open", opens);
    commandLine.addTexts("--transcript", transcripts);
    commandLine.addInteger("--shift", shift, 0, kLargestShiftSeconds);
    commandLine.addInteger("--phrase-max", phraseMax, 0, kLongestPhraseSeconds);
    commandLine.addText("--find", find);
    commandLine.addFlag("--json", json);
    commandLine.addText("--pdf", pdf);
    commandLine.addText("--csv", csv);
    int exitCode = 0;
    if (!commandLine.parse(argc, argv, exitCode)) {
        return exitCode;
    }
    // "--csv -" sends the table to standard output, so no OutputFile is made for it; combined with
    // --json both would write to standard output, hence the refusal.
    const bool csvToStdout = csv != nullptr && std::strcmp(csv, "-") == 0;
    if (csvToStdout && json) {
        std::fputs("veradin-cli notes: --csv - and --json both write to standard output\n", stderr);
        return 2;
    }
    // Both outputs are reserved before the session starts and any file is loaded, so an unusable
    // output path exits with 2 before that work is done.
    std::unique_ptr<OutputFile> output;
    if (pdf != nullptr) {
        output.reset(new OutputFile("notes", pdf));
        if (!output->reserve()) {
            return 2;
        }
    }
    std::unique_ptr<OutputFile> csvOutput;
    if (csv != nullptr && !csvToStdout) {
        csvOutput.reset(new OutputFile("notes", csv));
        if (!csvOutput->reserve()) {
            return 2;
        }
    }
    // Passing true (a PDF was asked for) makes the session a QGuiApplication; otherwise a
    // QCoreApplication.
    NotesSession session("notes", pdf != nullptr);
    Annotations& annotations = session.annotations();
    // Both are set before any file is opened; phraseMax 0 is the default when --phrase-max is
    // absent.
    annotations.setPhraseMaxLength(phraseMax);
    annotations.timeDelta(shift);
    const QString recording = QString::fromLocal8Bit(commandLine.file());
    // Told by its content, as the player would open it; its companion files
    // are the ones the player opens with it.
    if (FileKinds::kindOfFile(recording) != FileKinds::KIND_RECORDING) {
        session.complain(QStringLiteral(
            "Otwarcie pliku nie powiodło się: plik nie istnieje lub ma nieobsługiwany format."));
        return 2;
    }
    // Opens the -clerk.xml and -judge.xml notes that belong to the recording; any refusal reported
    // by the session ends the command with 2.
    annotations.openCompanionFiles(recording);
    if (refused(session,
                QStringLiteral("cannot load the annotation files of '%1'").arg(recording))) {
        return 2;
    }
    // Each load is checked right after it, so the message names the failing file, and the first
    // failure ends the command before later files are loaded.
    for (const QString& path : paths(opens)) {
        annotations.openAnnotationFile(path, true);
        if (refused(session, QStringLiteral("cannot load annotation file '%1'").arg(path))) {
            return 2;
        }
    }
    QStringList transcriptNames;
    for (const QString& path : paths(transcripts)) {
        annotations.openTranscriptFile(path);
        if (refused(session, QStringLiteral("cannot load transcript '%1'").arg(path))) {
            return 2;
        }
        // Reaches here only for loaded transcripts; NotesListing uses these names to classify
        // files as transcripts.
        transcriptNames.append(path);
    }

    // The --find filter keeps the list's order and drops non-matching entries; with no --find
    // every entry is kept.
    QList<Annotation*> entries = annotations.list().entries();
    if (find != nullptr) {
        const TextMatcher matcher(QString::fromLocal8Bit(find));
        QList<Annotation*> found;
        for (Annotation* entry : entries) {
            if (matcher.matches(entry->plainText())) {
                found.append(entry);
            }
        }
        entries = found;
    }
    // The PDF heading carries the recording's file name without its directory, the time of
    // printing and the --shift seconds.
    const AnnotationPrinter::Heading heading{QFileInfo(recording).fileName(),
                                             QDateTime::currentDateTime(), shift};
    // The PDF is written before the CSV; if printing fails, the command returns 1 and the CSV is
    // never written.
    if (output && !printPdf(session, *output, entries, heading)) {
        return 1;
    }
    if (csvOutput && !writeCsv(session, *csvOutput, entries)) {
        return 1;
    }
    // With "--csv -" the table replaces the text or JSON listing on standard output.
    if (csvToStdout) {
        return writeOut(AnnotationCsv::table(entries)) ? 0 : 1;
    }
    // The panel's file filters, passed to the JSON listing to describe each open file.
    QList<Filter*> filters;
    for (QObject* object : annotations.filterNames()) {
        filters.append(qobject_cast<Filter*>(object));
    }
    const NotesListing listing(annotations.customAnnotationFilesModel(), transcriptNames);
    // Returns 1 when standard output cannot be written, 0 otherwise.
    return writeOut(json ? listing.json(entries, filters) : listing.text(entries)) ? 0 : 1;
}

// The one note of the file's list shown in the second of `ms` (with the text
// `was` when given); -1 (after a message) when none or more than one is.
int noteAt(NotesSession& session, const Annotations& annotations, qint64 ms, const QString& file,
           const char* was) {
    const QList<Annotation*>& entries = annotations.list().entries();
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        // Compares whole seconds by integer division: --at 65432 and a note at 65999 ms both fall
        // in second 65 and match. `was` is compared with text(), not plainText().
        if (entries.at(i)->timeValue() / 1000 != ms / 1000 ||
            (was != nullptr && entries.at(i)->text() != QString::fromLocal8Bit(was))) {
            continue;
        }
        // A second match ends the search at once; the caller gets -1 and exits with 2.
        if (found >= 0) {
            session.complain(QStringLiteral("more than one note at %1 in '%2'; choose one with "
                                            "--was TEXT")
                                 .arg(TimeText::clock(ms), file));
            return -1;
        }
        found = i;
    }
    if (found < 0) {
        session.complain(QStringLiteral("no note at %1 in '%2'").arg(TimeText::clock(ms), file));
    }
    return found;
}

// Handles add, edit and remove on one annotation file. add takes no --was and remove takes no
// --text, so those options are rejected by the parser for the wrong action.
int changeNote(const char* action, int argc, char** argv) {
    const bool adding = std::strcmp(action, "add") == 0;
    const bool removing = std::strcmp(action, "remove") == 0;
    const std::string command = std::string("notes ") + action;
    // -1 marks "not given"; the check after parsing treats any negative value as a missing --at.
    int64_t at = -1;
    const char* text = nullptr;
    const char* was = nullptr;
    CommandLine commandLine(command.c_str(), kListUsage);
    commandLine.addMilliseconds("--at", at);
    if (!adding) {
        commandLine.addText("--was", was);
    }
    if (!removing) {
        commandLine.addText("--text", text);
    }
    int exitCode = 0;
    if (!commandLine.parse(argc, argv, exitCode)) {
        return exitCode;
    }
    // --at is required for every action and --text for all but remove; the message names --at
    // first when both are missing.
    if (at < 0 || (!removing && text == nullptr)) {
        std::fprintf(stderr, "veradin-cli %s: %s is required\n", command.c_str(),
                     at < 0 ? "--at MS" : "--text TEXT");
        std::fputs(kListUsage, stderr);
        return 2;
    }
    // No printing here, so the session runs on a QCoreApplication.
    NotesSession session(command.c_str(), false);
    Annotations& annotations = session.annotations();
    const QString file = QString::fromLocal8Bit(commandLine.file());
    if (adding) {
        // Another program may create it meanwhile; then its notes are kept.
        annotations.createAnnotationFile(file, AnnotationFile::Creation::KeepExisting);
        if (refused(session, QStringLiteral("cannot create '%1'").arg(file))) {
            return 2;
        }
    } else {
        annotations.openAnnotationFile(file, true);
        if (refused(session, QStringLiteral("cannot load annotation file '%1'").arg(file))) {
            return 2;
        }
    }
    // Edit and remove report a failed save only through this signal; `saved` stays true when it
    // never fires. A failed add is instead read through takeFailure.
    QString saveFailure;
    bool saved = true;
    QObject::connect(&annotations, &Annotations::saveFileFailed,
                     [&saved, &saveFailure](const QString&, const QString& error) {
                         saved = false;
                         saveFailure = error;
                     });
    // A refusal (the command cannot be done) exits with 2, a failed write with 1.
    const auto writeFailed = [&session, &file](const QString& message) {
        session.complain(message.isEmpty() ? QStringLiteral("cannot write '%1'").arg(file)
                                           : message);
        // The duplicate-note message means add refused a second note in the same second, which
        // counts as a refusal (2); any other message is a write failure (1).
        return message == Annotations::duplicateNoteMessage() ? 2 : 1;
    };
    if (adding) {
        annotations.addAnnotation(at, QString::fromLocal8Bit(text), 0);
        QString message;
        return session.takeFailure(message) ? writeFailed(message) : 0;
    }
    // The index refers to annotations.list().entries(), the same list removeAnnotation and
    // editAnnotation receive.
    const int index = noteAt(session, annotations, at, file, was);
    if (index < 0) {
        return 2;
    }
    if (removing) {
        annotations.removeAnnotation(index);
    } else {
        annotations.editAnnotation(index, QString::fromLocal8Bit(text));
    }
    return saved ? 0 : writeFailed(saveFailure);
}

} // namespace

// argv[0] is the first argument after "notes". A recording literally named add, edit or remove is
// therefore taken as the action, not listed.
int notesCommand(int argc, char** argv) {
    if (argc >= 1) {
        for (const char* action : {"add", "edit", "remove"}) {
            if (std::strcmp(argv[0], action) == 0) {
                return changeNote(action, argc - 1, argv + 1);
            }
        }
    }
    return listNotes(argc, argv);
}
