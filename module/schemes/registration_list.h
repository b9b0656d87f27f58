// The scheme files in the order of registration, each with its id. Where an id recurs, the first is the one
// that a job gets.
SCHEME(BBMgr_None)                  // 0
SCHEME(BBMgr_Skip)                  // 1
SCHEME(BBMgr_Mode2)                 // 4
SCHEME(BBMgr_Mode3)                 // 5
SCHEME(BBMgr_Qualcomm)              // 6
SCHEME(BBMgr_Thales_Nav_Skip)       // 23
SCHEME(BBMgr_Qualcomm_V2)           // 36
SCHEME(BBMgr_Skip_DWSwap)           // 44
SCHEME(BBMgr_MODE4)                 // 53
SCHEME(BBMgr_Qualcomm6280)          // 55
SCHEME(BBMgr_Qualcomm6250)          // 85
SCHEME(BBMgr_MODE5)                 // 72
SCHEME(BBMgr_Qualcomm6550)          // 85
SCHEME(BBMgr_Skip_PrivateArea)      // 107
SCHEME(BBMgr_JFFS2_Skip)            // 125
SCHEME(BBMgr_Skip_dm64xx)           // 128
SCHEME(BBMgr_Skip_Atmel_Hamming)    // 130
SCHEME(BBMgr_Skip_Atmel_Largepage)  // 181
