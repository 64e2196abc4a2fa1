#!/usr/bin/env bash
# make-demo.sh MAKE_RECORDING DIR [SECONDS]: writes a demo hearing into DIR:
# "rozprawa.ogg" (VP8 picture, 13 named microphone channels of Speex),
# a transcript in the layout with request details ("rozprawa-transkrypcja.xml")
# and the clerk's and the judge's notes beside the recording
# ("rozprawa-clerk.xml", "rozprawa-judge.xml"), all in Polish.
set -euo pipefail
generator=$1
dir=$2
seconds=${3:-300}
mkdir -p "${dir}"

"${generator}" --audio speex --channels 13 --video vp8 --size 640x360 \
  --duration "${seconds}" --loop 4 "${dir}/rozprawa.ogg"

# notes FILE ENTRY...: an annotation file; each ENTRY is "TIME|PROTOCOL|TEXT".
notes() {
  local file=$1
  shift
  {
    printf '<?xml version="1.0" encoding="utf-8"?>\n'
    printf '<ArrayOfAnnotation xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
    printf 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
    local entry time protocol text
    for entry in "$@"; do
      IFS='|' read -r time protocol text <<<"${entry}"
      printf ' <Annotation Time="%s">\n  <Text><![CDATA[%s]]></Text>\n' "${time}" "${text}"
      printf '  <System>true</System>\n  <Protocol>%s</Protocol>\n </Annotation>\n' "${protocol}"
    done
    printf '</ArrayOfAnnotation>\n'
  } >"${file}"
}

notes "${dir}/rozprawa-clerk.xml" \
  "PT5S|true|Otwarcie rozprawy. Stawiennictwo stron sprawdzone." \
  "PT41S|true|Świadek Żaneta Łęcka pouczona o odpowiedzialności karnej." \
  "PT1M32S|false|Pełnomocnik powoda złożył pismo z załącznikami." \
  "PT2M10S|true|Sąd postanowił odroczyć ogłoszenie wyroku."
notes "${dir}/rozprawa-judge.xml" \
  "PT18S|false|Sprawdzić, czy pozwany odebrał wezwanie." \
  "PT1M5S|false|Zeznania świadka spójne z dokumentami."

# Transcript: one statement per ArrayOfAnnotation, each with the request's details.
speaker=(
  "Przewodniczący|Sędzia|Grzegorz|Wiśniewski"
  "Powód|Strona|Józef|Kowalczyk"
  "Świadek|Świadek|Żaneta|Łęcka"
  "Pełnomocnik|Adwokat|Małgorzata|Źdźbło"
)
phrases=(
  "Otwieram posiedzenie w sprawie z powództwa Józefa Kowalczyka."
  "Proszę strony o zajęcie miejsc."
  "Wnoszę o dopuszczenie dowodu z przesłuchania świadka."
  "Podtrzymuję pozew w całości."
  "Znam strony od wielu lat, mieszkamy w tej samej wsi."
  "Tego dnia widziałam, jak ciężarówka wjeżdżała na posesję."
  "Pamiętam, że było już ciemno i padał śnieg."
  "Wnoszę o zobowiązanie pozwanego do złożenia dokumentów."
  "Nie mam więcej pytań do świadka."
)
{
  printf '<?xml version="1.0" encoding="utf-8"?>\n<Transkrypcja>\n'
  statement=0
  for start in 2 12 24 40 55 70 88 104 120 138 150; do
    IFS='|' read -r role function name surname <<<"${speaker[statement % 4]}"
    printf '<ArrayOfAnnotation From="PT0S" To="PT%dM" RequestDate="2026-11-02T09:15:00" ' $((seconds / 60))
    printf 'RealizationDate="2026-11-20T14:30:00" RecordingType="PRO" TranscriptionType="FT" '
    printf 'TranscriptionMode="EP" Quality="dobra" TranscriptionSource="rozprawa.ogg" '
    printf 'RequestByVns="VNS-2026/0457">\n'
    printf ' <Transcript Time="PT%dS">\n  <Role>%s</Role>\n  <Function>%s</Function>\n' \
      "${start}" "${role}" "${function}"
    printf '  <Person><Name>%s</Name><Surname>%s</Surname></Person>\n' "${name}" "${surname}"
    for offset in 0 3 6; do
      printf '  <Phrase Time="PT%dS">%s</Phrase>\n' $((start + offset)) \
        "${phrases[(statement + offset / 3) % ${#phrases[@]}]}"
    done
    printf ' </Transcript>\n</ArrayOfAnnotation>\n'
    statement=$((statement + 1))
  done
  printf '</Transkrypcja>\n'
} >"${dir}/rozprawa-transkrypcja.xml"
echo "${dir}/rozprawa.ogg"
