/*
 * Appends one argument to a command line being built: a space, then the argument with whitespace
 * trimmed from both ends; a null line is left unchanged.
 */
#include "FormatKit/NSMutableString+FMTURLRequestFormatter.h"

#include "Foundation/NSCharacterSet.h"

void NSMutableStringFormatKitExt::appendCommandLineArgument(const Ref<NSMutableString>& line,
                                                            const Ref<NSString>& argument)
{
    if (!line) return;
    // A null argument becomes an empty string, so only the separating space is appended.
    Ref<NSString> trimmed = argument
                                ? argument->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet())
                                : NSString::string();
    line->appendString(" "_ns);
    line->appendString(trimmed);
}
