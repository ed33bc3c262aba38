// The benchmark families, registered by main.
#pragma once

namespace bench {

void RegisterElementCases();
void RegisterWriteCases();
void RegisterBulkCases();
void RegisterTextCases();
void RegisterSearchCases();
void RegisterRestructureCases();
void RegisterVariantCases();
void RegisterConversionCases();
void RegisterComCases();
void RegisterZavrixCases();
void RegisterPositionedCases();

}  // namespace bench
