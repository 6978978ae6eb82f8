#ifndef BIOHOST_TEST_JUNE_2000_H
#define BIOHOST_TEST_JUNE_2000_H

#include "host/report/month_report.h"

/* June 2000 for a birth date of 1985-02-28, with every cycle's phase set to 0
   for the test (the real phases are 6, 0 and 28), so that each value at a
   column is a sine known from outside the module; June 1, 2000 was a
   Thursday. Critical days: physical 12 and 23, intellectual 6. */
inline MonthReport ZeroPhaseJune2000(void) {
    MonthReport report = {};
    report.birth[0] = 1985;
    report.birth[1] = 2;
    report.birth[2] = 28;
    report.month[0] = 2000;
    report.month[1] = 6;
    report.monthDays = 30;
    report.dayCount = 5572;
    for (int day = 1; day <= 30; day++) {
        report.weekday[day] = (4 + day - 1) % 7;
    }
    report.critical[0][0] = 12;
    report.critical[0][1] = 23;
    report.criticalCount[0] = 2;
    report.critical[2][0] = 6;
    report.criticalCount[2] = 1;
    return report;
}

#endif
