#include "tsvl/scl/arch/intel/IntelDevice.h"

#include "tsvl/scl/arch/intel/GLOBAL.h"
#include "tsvl/scl/arch/intel/MLAB.h"
#include "tsvl/scl/arch/intel/eSRAM.h"

namespace tsvl::scl::arch::intel {

namespace {

// The vendor's ordering codes: series and variant, density, package, temperature and speed grade.
constexpr auto AGILEX = R"(AG(F|I|M)(A|B|C|D)(\d\d\d)(R\d\d.)(\d)(E|I)(\d)(V|E|F|X).*)";
constexpr auto ARRIA_10 = R"(10A(X|T)(\d\d\d)(C|E|H|K|N|R|S|U)(\d)(F|U)(\d\d)(I|E|M)(\d)(H|S|L|V)(G|N|P)(ES)?)";
constexpr auto STRATIX_10 = R"(1S(G|X)(\d\d[M\d])(L|H)(H|N|U)(\d)F(\d\d)(I|E|C)(\d)(V|L|X)(G|P).*)";
constexpr auto CYCLONE_10_GX = R"(10CX(\d\d\d)(Y|Z)(F|E|U|M)(\d\d\d)(I|C|A)(\d)(G)?(ES)?)";
constexpr auto CYCLONE_10_LP = R"(10CL(\d\d\d)(Y|Z)(F|E|U|M)(\d\d\d)(I|C|A)(\d)(G)?(ES)?)";
constexpr auto MAX_10 = R"(10M(\d\d)(SC|SA|DC|DF|DA)(V|E|M|U|F)(\d\d\d?)(I|C|A)(\d)(G|ES|P)?)";

} // namespace

IntelDevice::IntelDevice()
    : FPGADevice({.vendor = "intel",
                  .defaultFamily = "Cyclone 10",
                  .features = {{"MLAB", addMemory<MLAB>},
                               {"M9K", addMemory<M9K>},
                               {"M20K", addMemory<M20K>},
                               {"eSRAM", addMemory<eSRAM>},
                               {"GLOBAL", addPattern<GLOBALPattern>}},
                  .families = {{"Agilex", "AGFA012R24B1E1V", AGILEX, {"MLAB", "M20K", "GLOBAL"}},
                               {"Arria 10", "10AX115U1F45I1SG", ARRIA_10, {"MLAB", "M20K", "GLOBAL"}},
                               {"Stratix 10", "1SG10MLN1F74I1VG", STRATIX_10, {"MLAB", "M20K", "GLOBAL"}},
                               {"Cyclone 10", "10CX220YF780I5G", CYCLONE_10_GX, {"MLAB", "M20K", "GLOBAL"}},
                               {"Cyclone 10", "", CYCLONE_10_LP, {"M9K", "GLOBAL"}},
                               {"MAX 10", "10M50DAF672I6", MAX_10, {"M9K", "GLOBAL"}}}}) {}

} // namespace tsvl::scl::arch::intel
