# run_cases.fish TREE CASES SHELL_FILE: the case table in fish, with the
# function that SHELL_FILE defines. A fish script cannot pass an unquoted
# wildcard (prompt_test.sh types those at the prompt), so only the
# lines marked f run here. Prints each failure; exits 1 when there is one.
set -l tree $argv[1]
set -l cases $argv[2]
set -l out $TMPDIR/../out
set -g failures 0
source $argv[3]

function fail -S
    printf 'not ok: fish: %s (from %s): %s\n' $command $start $argv[1]
    set failures (math $failures + 1)
end

# The .id of the directory that $PWD names.
function id_here
    read -l id <$PWD/.id
    printf '%s' $id
end

while read -l line
    set -l fields (string match -r '^(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(.*)$' -- $line)
    or continue
    set -l start $fields[2]
    set -l expect $fields[3]
    set -l dirs $fields[4]
    set -l command $fields[6]
    string match -q '#*' -- $start; and continue
    string match -q '*f*' -- $fields[5]; or continue
    builtin cd -- $tree/$start; or exit 1
    set -l start_id (id_here)
    eval $command </dev/null >$out 2>&1
    test -s $out; and fail "wrote: "(string join ' ' <$out)
    test $PWD -ef .; or fail "\$PWD is $PWD, the process stands elsewhere"
    test (id_here) = $expect; or fail "in "(id_here)", not $expect"
    set -q Q_DRIVE_DIRS; and test (printenv Q_DRIVE_DIRS) = "$Q_DRIVE_DIRS"
    or fail "Q_DRIVE_DIRS not exported"
    test $dirs = - -o "$Q_DRIVE_DIRS" = $dirs; or fail "Q_DRIVE_DIRS is $Q_DRIVE_DIRS"
    set -l left (ls -A $TMPDIR) (find $tree -name pwned)
    set -q left[1]; and fail "left behind: $left"
    cd - >/dev/null; or fail "cd - failed"
    test (id_here) = $start_id; or fail "cd - went to "(id_here)
end <$cases
test $failures -eq 0
