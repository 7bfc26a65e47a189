// Every shared record of the plug-in, in one include.
#pragma once

#include "plugin/DxfAttachData.h"
#include "plugin/DxfEntity.h"
#include "plugin/DxfReadRecords.h"
#include "plugin/ImageLayout.h"
#include "plugin/Pnt3d.h"
#include "plugin/VectImage.h"
