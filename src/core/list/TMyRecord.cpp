#include "core/list/TMyRecord.h"

#include "core/list/ListText.h"

QString TMyRecord::FFullName2() const
{
    return ListText::BuildFullName2(FFirstName, FMiddleName, FLastName);
}
