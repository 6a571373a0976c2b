#include <dqv/DQvPublicData.h>

// snippet
const dqv::ProgramVersion dqv::g_programVersion{"Fleet Client", 2, 1, 3, 0};
// end of snippet

int main() {}
