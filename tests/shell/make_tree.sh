#!/usr/bin/env bash
# make_tree.sh ROOT: the shell tests' fixture, two drives under ROOT whose
# directories have the names a shell handles badly. Every directory holds a
# file .id with its short name, so that a test can tell where it stands
# without writing the awkward name itself.
set -euo pipefail
root=$1
add() { # add ID PATH-UNDER-ROOT
  mkdir -p -- "$root/$2"
  printf '%s\n' "$1" >"$root/$2/.id"
}
add c c
add start c/start
add blank 'c/with blank'
add newline $'c/new\nline'
add trailnl $'c/trail\n'
add dash c/-dash
add backslash 'c/back\slash'
add quotes "c/quo'te\"s"
add brackets 'c/[br]ackets'
add percent 'c/per%cent'
add bang 'c/bang!'
add latin $'c/lat\xe9n'
# A name that runs a command wherever it is evaluated as shell code.
# shellcheck disable=SC2016
add dollar 'c/$(touch pwned)`touch pwned`'
add leadblank 'c/ lead'
# Names that Tab must complete whole: beyond ASCII (é decomposed), and
# holding a Tab or a newline before a further name.
add myproj 'c/My Projects'
add aerzte $'c/\xc3\x84rzte'
add greek 'c/σημεία'
add cafe $'c/cafe\xcc\x81'
add tabinner $'c/tab\tx/tabinner'
add nlinner $'c/nl\nx/nlinner'
add sub c/sub
add box c/sub/box
# Found by Tab: zqtarget only by the walk, zqdir beside the file zqfile.
add zqtarget c/sub/deep/zqtarget
add zqdir c/start/zqdir
# Found by Tab through the casings beyond ASCII: İstanbul from istan, Straße
# from strasse.
add istanbul $'c/sub/deep/\xc4\xb0stanbul'
add strasse $'c/sub/deep/Stra\xc3\x9fe'
add d d
add semi 'd/per%cent;semi'
add deeper 'd/per%cent;semi/deeper'
# A symbolic link to a directory, which a typed path follows as cd does.
ln -s ../sub/box "$root/c/start/link"
# Bait for the shell's own pathname expansion: *ox and b?x match these
# files in the start directory, and no directory begins with FOX or BAX.
touch -- "$root/c/start/fox" "$root/c/start/bax" "$root/c/start/zqfile"
