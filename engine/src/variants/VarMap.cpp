// Runs of stored values and their release.
#include "TreskCores.h"

TKVarMap::TKVarMap(std::int32_t Type, std::int32_t Count)
    : m_type(Type), m_count(Count), m_data(nullptr) {}

TKVarMap::~TKVarMap() {
    ReleaseData();
}

// Releases the old data (for strings every record among the first m_count, then their array).
void TKVarMap::SetData(void *Data) {
    if (m_data != nullptr && m_type == VT_BSTR) {
        void **records = static_cast<void **>(m_data);
        for (std::int32_t i = 0; i < m_count; ++i)
            tresk_memory::Release(records[i]);
    }
    tresk_memory::Release(m_data);
    m_data = Data;
}

void TKVarMap::ReleaseData() {
    SetData(nullptr);
}

void Tresk::DelVarMap(TKVarMap *Map) {
    tresk_memory::Destroy(Map);
}
