#pragma once

class PcReportController;
class ReportPage;

// The desktop layout's report page: the current farm's distribution, read again each time the page comes into
// view and redrawn whenever the controller has a new report.
ReportPage *createPcReportPage(PcReportController &controller);
