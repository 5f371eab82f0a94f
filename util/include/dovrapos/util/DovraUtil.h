// Support utilities: free functions for bracket notation, log files, line breaks, code pages,
// ASCII folding, column fitting, character filtering, tag scanning and byte packing.
#pragma once

#include <dovrapos/util/BracketNotation.h>
#include <dovrapos/util/Bytes.h>
#include <dovrapos/util/CodePage.h>
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/Launch.h>
#include <dovrapos/util/LineBreaks.h>
#include <dovrapos/util/LogFile.h>
#include <dovrapos/util/TagScan.h>
#include <dovrapos/util/TextFit.h>
