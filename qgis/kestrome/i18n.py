"""Display texts in English or Traditional Chinese, as QGIS's locale says.

The texts are few and fixed, so they live here rather than in Qt translation files, which would
need Qt's tools to build the plugin.
"""

_CHINESE = {
    "Kestrome": "Kestrome",
    "Kestrome coordinate conversion (TWD67, TWD97, WGS84)":
        "Kestrome 坐標轉換（TWD67、TWD97、WGS84）",
    "kestrome-convert program": "kestrome-convert 程式",
    # convertlayer
    "Convert layer (TWD67, TWD97, WGS84)": "轉換圖層（TWD67、TWD97、WGS84）",
    "Input layer": "輸入圖層",
    "From (auto, a datum or an EPSG code)": "來源（auto、基準或 EPSG 代碼）",
    "To (a datum or an EPSG code)": "目標（基準或 EPSG 代碼）",
    "Transformation (shift set, DX,DY,DZ, plane4 or a PARAMS file)":
        "轉換方式（參數組、DX,DY,DZ、plane4 或參數檔）",
    "Converted layer": "轉換後圖層",
    # converttable
    "Convert table (CSV or text with point numbers)": "轉換表格（含點號之 CSV 或文字檔）",
    "Table": "表格",
    "From (a datum or an EPSG code)": "來源（基準或 EPSG 代碼）",
    "Coordinate columns (X,Y[,H]: positions or header names)":
        "坐標欄位（X,Y[,H]：欄號或標題名稱）",
    "Zone column (each row's central meridian, 119 or 121)":
        "分帶欄位（每列之中央經線，119 或 121）",
    "Input encoding": "輸入編碼",
    "Output encoding": "輸出編碼",
    "detected": "自動偵測",
    "that of the input": "同輸入",
    "UTF-8 with a byte order mark (for Excel)": "UTF-8 含 BOM（供 Excel）",
    "Append the results as new columns": "新增結果欄位（保留原坐標）",
    "Converted table": "轉換後表格",
    # fit
    "Fit a transformation to common points": "共同點擬合轉換參數",
    "Common points (name E67 N67 E97 N97 per line)": "共同點檔（每行：點名 E67 N67 E97 N97）",
    "Model": "模式",
    "Common points hold": "共同點坐標為",
    "TM2 easting and northing": "TM2 橫坐標與縱坐標",
    "longitude and latitude": "經緯度",
    "TM2 central meridian": "TM2 中央經線",
    "Parameters (PARAMS file)": "參數檔",
    "Residual report": "殘差報告",
    # registercrs
    "Register TWD67 coordinate systems in QGIS": "將 TWD67 坐標系統加入 QGIS",
    "Shift set, DX,DY,DZ or a PARAMS file (shift3 or helmert7)":
        "參數組、DX,DY,DZ 或參數檔（shift3 或 helmert7）",
    "TWD67 TM2 zone 121": "TWD67 TM2 121 分帶",
    "TWD67 TM2 zone 119": "TWD67 TM2 119 分帶",
    "TWD67 longitude/latitude": "TWD67 經緯度",
    # messages
    "kestrome-convert was not found: install Kestrome, or set its path in Processing's options "
    "(Providers, Kestrome)":
        "找不到 kestrome-convert：請安裝 Kestrome，或於處理工具選項（Providers、Kestrome）設定其路徑",
    "The kestrome-convert set in Processing's options is not a program: {}":
        "處理工具選項所設之 kestrome-convert 不是可執行的程式：{}",
    "kestrome-convert ended with exit status {}": "kestrome-convert 結束，狀態碼 {}",
    "Canceled": "已取消",
    "{} must not be empty": "{} 不可空白",
    "This output is not a file kestrome-convert can write: {}":
        "kestrome-convert 無法寫入此輸出：{}",
    "Added {} as {}": "已加入 {}，代碼 {}",
    "Updated {} ({})": "已更新 {}（{}）",
    "QGIS does not take the definition of {}": "QGIS 無法讀取 {} 之定義",
    "QGIS could not store {} among its user coordinate systems":
        "QGIS 無法將 {} 存入使用者坐標系統",
    "The layer is not a file; converting a copy of it: {}": "圖層不是檔案，改轉換其副本：{}",
    # help
    "convertlayer help":
        "以 kestrome-convert 轉換向量圖層之每個頂點，結果與命令列 "
        "kestrome-convert FROM TO INPUT -o OUTPUT 逐坐標相同。來源 auto 由圖層之坐標系統決定。"
        "圖層所在之檔案整個轉換。",
    "converttable help":
        "以 kestrome-convert 之表格模式轉換含點號與備註之表格：其他欄位原樣保留，"
        "坐標欄位換成轉換結果（或新增於後）。無法轉換之列原樣寫出並記錄於日誌。",
    "fit help":
        "由共同點擬合 TWD67 至 TWD97 之轉換參數；參數、標準差與殘差報告寫入日誌，"
        "參數檔可供其他演算法之轉換方式使用。",
    "registercrs help":
        "將 TWD67 TM2 121、TM2 119 與經緯度三個坐標系統（含所選之轉換）加入 QGIS "
        "之使用者坐標系統，QGIS 即可正確顯示並即時轉換。名稱含轉換方式，再次執行會更新同名者。",
}

_ENGLISH = {
    "convertlayer help":
        "Converts every vertex of a vector layer with kestrome-convert; the result equals "
        "kestrome-convert FROM TO INPUT -o OUTPUT coordinate for coordinate. From auto lets "
        "the layer's CRS decide. The layer's file is converted whole.",
    "converttable help":
        "Converts a table with point numbers and notes in kestrome-convert's table mode: every "
        "other field is kept, the coordinate fields are replaced by the results (or the results "
        "appended). Rows that cannot be converted are written unchanged and listed in the log.",
    "fit help":
        "Fits a TWD67 to TWD97 transformation to common points; the parameters, their standard "
        "errors and the residual report go to the log, and the PARAMS file can be given as the "
        "transformation of the other algorithms.",
    "registercrs help":
        "Adds three TWD67 coordinate systems (TM2 zone 121, TM2 zone 119 and longitude/latitude) "
        "carrying the chosen transformation to QGIS's user coordinate systems, so that QGIS "
        "displays and reprojects them correctly. Their names carry the transformation; running "
        "it again updates those of the same name.",
}


def chinese():
    """Whether QGIS runs in Chinese (its own locale setting, else the system's)."""
    from qgis.core import QgsApplication

    return (QgsApplication.locale() or "").lower().startswith("zh")


def tr(text):
    if chinese():
        return _CHINESE.get(text, text)
    return _ENGLISH.get(text, text)
