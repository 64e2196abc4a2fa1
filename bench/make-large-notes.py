#!/usr/bin/env python3
"""Writes the large note and transcript files the load benchmark reads.

  make-large-notes.py DIR [STATEMENTS] [NOTES]

DIR/transcript.xml: STATEMENTS statements (default 100,000) of six phrases
each, one speaker, a statement every 7 s; DIR/notes.xml: NOTES notes (default
1,000,000), one per second, every tenth marked for the protocol, each with a
different text of about 60 characters with Polish letters.
"""

import os
import sys


def write_transcript(path, statements):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<Transcripts>\n')
        for i in range(statements):
            start = i * 7
            out.write(' <Transcript Time="PT%dS"><Role>Świadek</Role><Function>świadek'
                      '</Function><Person><Name>Jan</Name><Surname>Kowalski</Surname>'
                      '</Person>\n' % start)
            for p in range(6):
                out.write('  <Phrase Time="PT%dS">Wysoki Sądzie, zeznaję, że tego dnia byłem'
                          ' w domu, zdanie %d.</Phrase>\n' % (start + p, p))
            out.write(' </Transcript>\n')
        out.write('</Transcripts>\n')


def duration(seconds):
    hours, rest = divmod(seconds, 3600)
    minutes, secs = divmod(rest, 60)
    text = "PT"
    if hours:
        text += "%dH" % hours
    if minutes:
        text += "%dM" % minutes
    if secs:
        text += "%dS" % secs
    return text


def write_notes(path, notes):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<ArrayOfAnnotation '
                  'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
                  'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n')
        for i in range(notes):
            out.write(' <Annotation Time="%s">\n  <Text><![CDATA[Uwaga protokolanta numer %d: '
                      'świadek wskazał dokument na stronie %d.]]></Text>\n'
                      '  <System>false</System>\n  <Protocol>%s</Protocol>\n </Annotation>\n'
                      % (duration(i), i, i % 500, "true" if i % 10 == 0 else "false"))
        out.write('</ArrayOfAnnotation>\n')


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    directory = sys.argv[1]
    statements = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    notes = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    os.makedirs(directory, exist_ok=True)
    write_transcript(os.path.join(directory, "transcript.xml"), statements)
    write_notes(os.path.join(directory, "notes.xml"), notes)


if __name__ == "__main__":
    main()
