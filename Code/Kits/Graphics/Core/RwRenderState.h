// The graphics kit's render states, by the kit's numbering. Setting a state to
// the value it already has costs nothing.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"

struct RwRaster;

enum RwRenderState : RwInt32
{
    rwRENDERSTATETEXTURERASTER = 1,     // RwRaster*, or none
    rwRENDERSTATETEXTUREADDRESS = 2,    // both directions; reads as the U one
    rwRENDERSTATETEXTUREADDRESSU = 3,
    rwRENDERSTATETEXTUREADDRESSV = 4,
    rwRENDERSTATETEXTUREPERSPECTIVE = 5,
    rwRENDERSTATEZTESTENABLE = 6,
    rwRENDERSTATESHADEMODE = 7,
    rwRENDERSTATEZWRITEENABLE = 8,
    rwRENDERSTATETEXTUREFILTER = 9,
    rwRENDERSTATESRCBLEND = 10,
    rwRENDERSTATEDESTBLEND = 11,
    rwRENDERSTATEVERTEXALPHAENABLE = 12, // blending on
    rwRENDERSTATEFOGENABLE = 14,
    rwRENDERSTATEFOGCOLOR = 15,          // packed alpha, red, green, blue from the top byte
    rwRENDERSTATEFOGTYPE = 16,
    rwRENDERSTATEFOGDENSITY = 17,        // the address of an RwReal
    rwRENDERSTATECULLMODE = 20,
};

enum RwShadeMode : RwInt32
{
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2,
};

enum RwTextureFilterMode : RwInt32
{
    rwFILTERNEAREST = 1,
    rwFILTERLINEAR = 2,
    // Mipmapped: within a level, then between levels. A raster without
    // mipmaps draws them as nearest or linear.
    rwFILTERMIPNEAREST = 3,
    rwFILTERMIPLINEAR = 4,
    rwFILTERLINEARMIPNEAREST = 5,
    rwFILTERLINEARMIPLINEAR = 6,
};

enum RwTextureAddressMode : RwInt32
{
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
    rwTEXTUREADDRESSBORDER = 4, // transparent black beyond the edge
};

enum RwBlendFunction : RwInt32
{
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
};

enum RwFogType : RwInt32
{
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3,
};

enum RwCullMode : RwInt32
{
    rwCULLMODECULLNONE = 1,
    rwCULLMODECULLBACK = 2,
    rwCULLMODECULLFRONT = 3,
};

enum RwPrimitiveType : RwInt32
{
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
};

typedef RwUInt16 RwImVertexIndex;

// Integer states take their value in the pointer itself: (void*)(intptr_t)value.
RwBool RwRenderStateSet(RwRenderState state, void* value);
// Writes the state's value where value points: an RwInt32, an RwUInt32, an
// RwReal or an RwRaster* by the state.
RwBool RwRenderStateGet(RwRenderState state, void* value);
