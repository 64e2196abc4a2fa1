#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR] [OUT_DIR]: runs the real program on a demo hearing
# in a virtual display, works it with the pointer and the keyboard as a clerk
# would, and saves a screenshot at each step: playing with the picture, a
# transcript with the phrase being spoken highlighted next to the user's own
# note, the file dialog and every other dialog open; then the annotation
# search with its matches marked, the keyboard focus framed, the shortcuts
# dialog and a channel solo; an A-B loop on the slider, the go-to box, the
# entries' ticks on the slider with the tooltip over a note and between
# entries, and the settings' shortcut editor waiting for a key; on a hearing
# whose microphones speak in turns the speaking strip and the mixer's meters,
# and the export of the A-B loop, and of the whole hearing with its progress;
# then the window at the font sizes 10, 14 and 20 (with the shortcut editor
# waiting for a key) and as an 800x600 window; a 10,000-character note
# collapsed and expanded; and the pages of the printed list. The sound goes
# to a private sound server's null sink, paced as a sound card is, so that
# the hearing plays in real time. Menu items are found by their objectName,
# so that new items do not shift the clicks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-${root}/build/release}")
out=$(realpath -m "${2:-${build}/screenshots}")
program=${build}/app/veradin-player-gui

if [ ! -x "${program}" ] || [ ! -x "${build}/tools/make-recording/make-recording" ]; then
  cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "${build}" --target veradin-player-gui make-recording
fi

rm -rf "${out}"
mkdir -p "${out}"
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
"${root}/tools/make-demo/make-demo.sh" "${build}/tools/make-recording/make-recording" \
  "${work}/demo" 300 >/dev/null
# Thirteen microphones speaking in turns of 2 s, for five minutes (one round
# of turns coded and repeated), long enough for an export's progress to show.
"${build}/tools/make-recording/make-recording" --audio speex --channels 13 --duration 300 \
  --loop 26 --turns 2 "${work}/demo/mowcy.ogg" >/dev/null

export XDG_CONFIG_HOME="${work}/config" XDG_DATA_HOME="${work}/data"

cat >"${work}/session.sh" <<'SESSION'
set -euo pipefail
cd "${WORK}"
"${PROGRAM}" "${WORK}/demo/rozprawa.ogg" >"${OUT}/program.log" 2>&1 &
pid=$!
# Polish letters on spare keys, so that typing them needs no remapping on the fly.
keycode=200
for letter in aogonek cacute eogonek lstroke nacute oacute sacute zacute zabovedot; do
  upper=$(tr a-z A-Z <<<"${letter:0:1}")${letter:1}
  xmodmap -e "keycode ${keycode} = ${letter} ${upper}"
  keycode=$((keycode + 1))
done
window=$(xdotool search --sync --name "Veradin Player$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "${window}")"

# click X Y: a click at a point of the window.
click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.6
}
shot() {
  sleep 0.4
  import -window root "${OUT}/$1.png"
  echo "${OUT}/$1.png"
}
# file_item NAME: chooses the item of this objectName in the "Plik" menu (a
# click on "Plik", the menu row's first button, then on the item). The item's
# place is read from the menu's document, so that items added to the menu do
# not shift the clicks; the items are 30 px high at the font size 10.
file_item() {
  local place
  place=$(grep -o 'objectName: "[A-Za-z]*Item"' "${ROOT}/app/qml/MenuRow.qml" |
    grep -n "\"$1\"" | cut -d: -f1)
  [ -n "${place}" ] || { echo "no menu item $1" >&2; exit 1; }
  click 23 20
  click 60 $((62 + 30 * (place - 1)))
}
# choose PATH: types a path into the open file dialog and confirms it.
choose() {
  sleep 0.8
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 1
}

sleep 3
shot 01-playing
click 365 670                                # stop
click 715 565                                # "Stwórz adnotacje"
choose "${WORK}/demo/moje-notatki.xml"
click 548 516                                # "Dodaj adnotacje"
xdotool type --delay 50 "Świadek przybył z opóźnieniem, pouczony o obowiązkach."
shot 04-add-dialog
click 460 525                                # "Akceptuj"
click 23 20                                  # "Plik"
shot 02-file-menu
xdotool key Escape
sleep 0.4
file_item openTranscriptItem
sleep 0.8
shot 03-file-dialog
choose "${WORK}/demo/rozprawa-transkrypcja.xml"
click 410 670                                # play
sleep 6
shot 05-transcript-and-notes
click 410 670                                # pause
file_item printItem
choose "${WORK}/wydruk"                      # no extension: printed to wydruk.pdf
click 933 133                                # edit the note in the first row
shot 06-edit-dialog
click 355 520                                # "Usuń adnotacje"
shot 07-remove-confirmation
click 537 369                                # "Anuluj" of the confirmation
click 623 525                                # "Anuluj"
click 740 516                                # "Filtruj adnotacje"
click 300 200                                # the transcript's row
shot 08-filter-dialog
click 500 650                                # "Powrót"
click 973 670                                # mixer
shot 09-mixer-dialog
xdotool key Escape                           # closes the mixer
sleep 0.6
click 100 20                                 # "Ustawienia"
shot 10-settings-dialog
xdotool key Escape                           # Esc: "Anuluj"
sleep 0.6
click 189 20                                 # "Pomoc"
click 220 62                                 # "O programie"
shot 11-about-dialog
click 500 480                                # "Zamknij"
xdotool key ctrl+f                           # the search field
xdotool type --delay 50 "sad"
xdotool key Return
shot 14-search
xdotool key Tab Tab Tab                      # on to the controls after the search field
shot 17-keyboard-focus
click 189 20                                 # "Pomoc"
click 220 92                                 # "Skróty klawiszowe"
shot 15-shortcuts-dialog
xdotool key Escape
sleep 0.6
click 973 670                                # mixer
click 842 148                                # "Solo" of the second channel
shot 16-mixer-solo
click 842 148                                # "Solo" again: every channel heard
xdotool key Escape
sleep 0.6
click 410 670                                # play
xdotool mousemove $((X + 700)) $((Y + 300))  # away from the buttons' tooltips
sleep 1
xdotool key l                                # the loop's start
sleep 2.5
xdotool key l                                # its end: back to the start
sleep 1.5
shot 18-ab-loop
xdotool key space ctrl+g                     # paused; the go-to box
sleep 0.6
xdotool key ctrl+a
xdotool type --delay 50 "1:75"
xdotool key Return
shot 19-go-to-refused
xdotool key ctrl+a
xdotool type --delay 50 "2:05,5"
shot 20-go-to
xdotool key Return
sleep 0.6
xdotool mousemove $((X + 269)) $((Y + 618))  # the slider over the clerk's note at 1:32
sleep 0.8
shot 27-slider-marks
xdotool mousemove $((X + 600)) $((Y + 618))  # the slider between entries
sleep 0.8
shot 28-slider-time
click 100 20                                 # "Ustawienia"
sleep 0.6
click 675 434                                # the key of "Odtwarzanie / pauza"
shot 21-shortcuts-editor
xdotool key ctrl+g                           # refused: "Przejdź do czasu" has it
shot 22-shortcut-refused
xdotool key Escape                           # Esc: "Anuluj"
sleep 0.6
file_item openRecordingItem
choose "${WORK}/demo/mowcy.ogg"              # microphones speaking in turns: played at once
sleep 1.6                                    # 3 s in: the second microphone's turn
shot 29-speaking-strip
click 973 670                                # mixer
sleep 1                                      # 5 s in: the third one's
shot 30-mixer-meters
xdotool key Escape
sleep 0.6
xdotool key l                                # the loop's start
sleep 2
xdotool key l                                # its end
xdotool key space                            # paused
file_item exportItem                         # the loop's times
shot 31-export-dialog
# The whole hearing as Ogg Opus: the export takes seconds, its progress shows.
xdotool key ctrl+a
xdotool type --delay 30 "0"
xdotool key Tab ctrl+a
xdotool type --delay 30 "5:00"
xdotool key Tab Down                         # "Ogg Opus"
sleep 0.4
xdotool key Return                           # "Eksportuj" (Enter on the format box)
sleep 0.5
shot 32-export-progress
for _ in $(seq 120); do
  [ -e "${WORK}/demo/mowcy-fragment.opus" ] && break
  sleep 0.5
done
shot 33-export-written
xdotool key Escape
sleep 0.6
file_item openRecordingItem
choose "${WORK}/demo/rozprawa-clerk.xml"     # not a recording
shot 12-failure-dialog
click 498 379                                # "Zamknij"
file_item quitItem
shot 13-quit-dialog
kill "${pid}" 2>/dev/null || true
wait "${pid}" 2>/dev/null || true

# The window at other font sizes, as the settings store them, and as a small
# window; each a fresh start of the program on the demo hearing.
settings="${XDG_CONFIG_HOME}/Veradin/Veradin-Player.conf"
# sized FONT WIDTH HEIGHT [RECORDING]
sized() {
  mkdir -p "$(dirname "${settings}")"
  printf '[General]\nfont=%s\n[window]\nx=40\ny=40\nwidth=%s\nheight=%s\n' "$1" "$2" "$3" >"${settings}"
  "${PROGRAM}" "${4:-${WORK}/demo/rozprawa.ogg}" >>"${OUT}/program.log" 2>&1 &
  pid=$!
  window=$(xdotool search --sync --name "Veradin Player$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "${window}")"
  sleep 3
  xdotool key space
}
# The menu row's "Ustawienia" at each font size.
declare -A settings_x=([10]=100 [14]=140 [20]=173)
for font in 10 14 20; do
  sized "${font}" 1000 700
  shot "23-font-${font}"
  click "${settings_x[${font}]}" 20            # "Ustawienia"
  sleep 0.6
  # Tab on to the first action's key (past the four boxes, the check box
  # and "Domyślne klawisze"); Enter makes it wait for a new key.
  xdotool key Tab Tab Tab Tab Tab Tab Tab Return
  shot "37-font-${font}-shortcut-editor"
  xdotool key Escape                           # the key stays
  sleep 0.3
  xdotool key Escape                           # "Anuluj"
  sleep 0.6
  if [ "${font}" = 20 ]; then
    click 30 20                              # "Plik"
    shot 24-font-20-file-menu
    xdotool key Escape
    sleep 0.4
  fi
  kill "${pid}"; wait "${pid}" 2>/dev/null || true
done
sized 10 800 600
shot 25-window-800x600
kill "${pid}"; wait "${pid}" 2>/dev/null || true
sized 14 800 600
shot 26-window-800x600-font-14
kill "${pid}"; wait "${pid}" 2>/dev/null || true

# A 10,000-character note among the clerk's notes of another hearing.
mkdir -p "${WORK}/dluga"
ln -sf "${WORK}/demo/rozprawa.ogg" "${WORK}/dluga/rozprawa.ogg"
long=$(for _ in $(seq 170); do printf 'Świadek zeznaje długo i szczegółowo o przebiegu zdarzenia. '; done)
cat >"${WORK}/dluga/rozprawa-clerk.xml" <<NOTES
<?xml version="1.0" encoding="utf-8"?>
<ArrayOfAnnotation>
 <Annotation Time="PT2S"><Text><![CDATA[Otwarcie rozprawy.]]></Text><System>false</System><Protocol>true</Protocol></Annotation>
 <Annotation Time="PT5S"><Text><![CDATA[${long}]]></Text><System>false</System><Protocol>false</Protocol></Annotation>
 <Annotation Time="PT9S"><Text><![CDATA[Przerwa w rozprawie.]]></Text><System>false</System><Protocol>false</Protocol></Annotation>
</ArrayOfAnnotation>
NOTES
sized 10 1000 700 "${WORK}/dluga/rozprawa.ogg"
shot 34-long-note
click 933 175                                # the long note's expand button
shot 35-long-note-expanded
kill "${pid}"; wait "${pid}" 2>/dev/null || true

# The printed list's pages, as a PDF viewer shows them.
pdftoppm -png -r 60 "${WORK}/wydruk.pdf" "${OUT}/36-print-page"
ls "${OUT}"/36-print-page*.png
SESSION

WORK=${work} PROGRAM=${program} OUT=${out} ROOT=${root} \
  "${root}/tests/support/with-pulseaudio.sh" bash -c \
  'chmod 700 "${XDG_RUNTIME_DIR}" && exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0"' \
  "${work}/session.sh"
