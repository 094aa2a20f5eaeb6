// zephyl-parakeet: turns one media file into a JSON file of timed word segments (see
// ParakeetPlan/ZephylParakeet.hpp for the command line and exit statuses).
#include "ParakeetPlan/ZephylParakeet.hpp"

int main(int argc, char** argv)
{
    return ostrel::ZephylParakeet::main(argc, argv);
}
