/*
 * Switches the bottom-navigation page, ignoring out-of-range and repeated taps.
 */
#include "main_view_model.h"

void MainViewModel::onBottomNavTap(int index) {
    if (index < Home || index > Settings || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged(index);
}
