# Sourced by the scripts of the test suite. Their time limits only catch
# hangs: each is at least ten times what its wait takes on a quiet machine,
# lengthened on a slower one by the suite's one factor, VORPA_TEST_TIME_SCALE
# (a whole number, which ctest sets; 1 when unset or unreadable).
#
#   scaled <whole number>   prints the number times the factor

scaled() {
    factor=${VORPA_TEST_TIME_SCALE:-1}
    case $factor in
    '' | *[!0-9]* | 0) echo "$1" ;;
    *) echo $(($1 * factor)) ;;
    esac
}
